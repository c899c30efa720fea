/*
 * Routes each Yes/No question to a replaceable answerer, which starts out as the system's message
 * box.
 */
#include "uninstall/win32/question.h"

#include <utility>

#include "win32/wide_text.h"

namespace somvara::uninstall {
namespace {

QuestionAnswerer& Answerer()
{
    // Built on first use, so it is ready however early a question is asked.
    static QuestionAnswerer current = AskInMessageBox;
    return current;
}

}  // namespace

void AnswerQuestionsWith(QuestionAnswerer replacement)
{
    // An empty function brings the message box back, because calling an empty std::function would
    // throw.
    Answerer() = replacement ? std::move(replacement) : QuestionAnswerer(AskInMessageBox);
}

bool AskInMessageBox(HWND owner, const std::string& text)
{
    // the buttons are named in the system's language
    return MessageBoxW(owner, win32::Wide(text).c_str(), L"Patvirtinimas", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool AskQuestion(HWND owner, const std::string& text) { return Answerer()(owner, text); }

}  // namespace somvara::uninstall
