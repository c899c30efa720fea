#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace somvara::uninstall {

// Who answers the Yes/No question: the system's message box, unless a test answers
// instead (so that no box waits for a person). True for Yes.
using QuestionAnswerer = std::function<bool(HWND owner, const std::string& text)>;
void AnswerQuestionsWith(QuestionAnswerer answerer);

// The system's Yes/No box with the question icon.
bool AskInMessageBox(HWND owner, const std::string& text);

// Asks whoever answers now.
bool AskQuestion(HWND owner, const std::string& text);

}  // namespace somvara::uninstall
