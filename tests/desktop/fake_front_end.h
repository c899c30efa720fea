#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/front_end.h"

namespace somvara::desktop::testing {

// Records what the window's behaviour told its front end and answers its questions
// from queues the test fills.
class FakeFrontEnd : public WindowFrontEnd {
public:
    std::map<Control, std::string> captions;
    std::map<Control, std::string> toolTips;
    std::map<Control, bool> enabled;
    std::map<Control, std::vector<std::string>> lists;
    std::map<Control, int> selected;
    std::vector<std::string> actionCaptions;  // every text lb_action showed, in order
    int progressMaximum = 100;
    int progress = 0;
    int busyDepth = 0;
    int pendingEventRuns = 0;
    // what the user does while a command lets the window take input
    std::function<void()> whilePending;
    bool closed = false;

    std::vector<Message> messages;
    std::vector<WrittenResult> results;
    // what the user does in the result window before "Gerai"
    std::function<void(ResultActions&)> whileResult;
    bool chooseAction = false;
    // the questions before an odd payer code is stored, kept apart, and the answer to them
    std::vector<Message> codeQuestions;
    bool storeOddCodes = true;
    std::vector<FileQuestion> fileQuestions;
    std::deque<std::optional<std::filesystem::path>> fileAnswers;  // empty queue: cancel
    std::vector<PayerEntry> payersShown;
    std::deque<std::optional<PayerEntry>> payerAnswers;  // empty queue: cancel
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> webPages;
    bool shellOpens = true;

    void SetCaption(Control control, const std::string& text) override
    {
        captions[control] = text;
        if (control == Control::lb_action)
            actionCaptions.push_back(text);
    }
    void SetToolTip(Control control, const std::string& text) override { toolTips[control] = text; }
    void SetEnabled(Control control, bool on) override { enabled[control] = on; }
    void FillList(Control control, const std::vector<std::string>& entries, int index) override
    {
        lists[control] = entries;
        selected[control] = index;
    }
    int SelectedIndex(Control control) const override
    {
        const auto found = selected.find(control);
        return found == selected.end() ? -1 : found->second;
    }
    std::string FitMiddle(Control, const std::string& before, const std::string& middle,
                          const std::string& after) const override
    {
        return before + middle + after;
    }
    void SetProgressRange(int maximum) override { progressMaximum = maximum; }
    void SetProgress(int value) override { progress = value; }
    void SetBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void ProcessPendingEvents() override
    {
        ++pendingEventRuns;
        if (whilePending)
            whilePending();
    }
    std::optional<std::filesystem::path> AskFile(const FileQuestion& question) override
    {
        fileQuestions.push_back(question);
        if (fileAnswers.empty())
            return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    bool ShowMessage(const Message& message) override
    {
        if (message.action == "Įrašyti") {
            codeQuestions.push_back(message);
            return storeOddCodes;
        }
        messages.push_back(message);
        return chooseAction && !message.action.empty();
    }
    void ShowResult(const WrittenResult& result, ResultActions& actions) override
    {
        results.push_back(result);
        if (whileResult)
            whileResult(actions);
    }
    std::optional<PayerEntry> AskPayer(const PayerEntry& shown) override
    {
        payersShown.push_back(shown);
        if (payerAnswers.empty())
            return std::nullopt;
        auto answer = payerAnswers.front();
        payerAnswers.pop_front();
        return answer;
    }
    bool OpenInShell(const std::filesystem::path& fileOrFolder) override
    {
        opened.push_back(fileOrFolder);
        return shellOpens;
    }
    bool OpenWebPage(const std::string& address) override
    {
        webPages.push_back(address);
        return true;
    }
    void CloseWindow() override { closed = true; }

    // the user picks an entry of a list; the front end then calls the change handler
    void Choose(Control list, int index) { selected[list] = index; }
    bool Enabled(Control control) const
    {
        const auto found = enabled.find(control);
        return found != enabled.end() && found->second;
    }
};

}  // namespace somvara::desktop::testing
