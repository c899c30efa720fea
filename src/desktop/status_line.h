#pragma once

#include <string>

#include "desktop/front_end.h"

namespace somvara::desktop {

// The front end as the main window's behaviour speaks to it: everything passes through but
// the status line lb_action. A close refused during a command puts its reason after the
// command's own status texts, which keep changing, until the command has ended.
class StatusLine final : public WindowFrontEnd {
public:
    // `idle` is false while a command runs.
    StatusLine(WindowFrontEnd& window, const bool& idle);

    void ShowCloseRefused();

    void SetCaption(Control control, const std::string& text) override;
    void SetToolTip(Control control, const std::string& text) override { window_.SetToolTip(control, text); }
    void SetEnabled(Control control, bool enabled) override { window_.SetEnabled(control, enabled); }
    void FillList(Control control, const std::vector<std::string>& entries, int selected) override
    {
        window_.FillList(control, entries, selected);
    }
    int SelectedIndex(Control control) const override { return window_.SelectedIndex(control); }
    std::string FitMiddle(Control label, const std::string& before, const std::string& middle,
                          const std::string& after) const override
    {
        return window_.FitMiddle(label, before, middle, after);
    }
    void SetProgressRange(int maximum) override { window_.SetProgressRange(maximum); }
    void SetProgress(int value) override { window_.SetProgress(value); }
    void SetBusy(bool busy) override { window_.SetBusy(busy); }
    void ProcessPendingEvents() override { window_.ProcessPendingEvents(); }
    std::optional<std::filesystem::path> AskFile(const FileQuestion& question) override
    {
        return window_.AskFile(question);
    }
    bool ShowMessage(const Message& message) override { return window_.ShowMessage(message); }
    void ShowResult(const WrittenResult& result, ResultActions& actions) override
    {
        window_.ShowResult(result, actions);
    }
    std::optional<PayerEntry> AskPayer(const PayerEntry& shown) override { return window_.AskPayer(shown); }
    bool OpenInShell(const std::filesystem::path& fileOrFolder) override { return window_.OpenInShell(fileOrFolder); }
    bool OpenWebPage(const std::string& address) override { return window_.OpenWebPage(address); }
    void CloseWindow() override { window_.CloseWindow(); }

private:
    void ShowAction();

    WindowFrontEnd& window_;
    const bool& idle_;
    std::string action_;
    bool actionOfACommand_ = false;
    bool closeRefused_ = false;
};

}  // namespace somvara::desktop
