#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fake_system.h"
#include "uninstall/wizard.h"

namespace somvara::uninstall::testing {

// Records what the wizard told its windows, in order, and answers its questions from a queue.
class FakeWizardFrontEnd : public WizardFrontEnd {
public:
    explicit FakeWizardFrontEnd(std::vector<std::string>& log) : log_(log) {}

    std::map<Window, std::string> captions;
    std::map<Label, std::string> texts;
    std::map<Window, bool> visible;
    std::deque<bool> answers;  // empty: No
    std::vector<std::string> asked;
    // what the user does while the final window waits
    std::function<void()> whileModal;
    // what the user does when the removal lets the windows take input
    std::function<void()> whilePending;
    bool terminated = false;

    void SetCaption(Window window, const std::string& text) override { captions[window] = text; }
    void SetText(Label label, const std::string& text) override { texts[label] = text; }
    void Show(Window window) override
    {
        visible[window] = true;
        log_.push_back(std::string("show ") + ObjectName(window));
    }
    void Hide(Window window) override
    {
        visible[window] = false;
        log_.push_back(std::string("hide ") + ObjectName(window));
    }
    void RunModal(Window window) override
    {
        log_.push_back(std::string("modal ") + ObjectName(window));
        if (whileModal)
            whileModal();
        log_.push_back(std::string("modal ended ") + ObjectName(window));
    }
    RemovalView& Progress() override { return progress_; }
    bool Ask(Window owner, const std::string& text) override
    {
        asked.push_back(std::string(ObjectName(owner)) + ": " + text);
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void Terminate() override
    {
        terminated = true;
        log_.push_back("terminate");
    }

    bool Visible(Window window) const
    {
        const auto found = visible.find(window);
        return found != visible.end() && found->second;
    }

private:
    // the progress as the removal reports it, and the user's turn at each pending-events point
    class PendingProgress final : public RecordingView {
    public:
        PendingProgress(std::vector<std::string>& log, FakeWizardFrontEnd& front) : RecordingView(log), front_(front) {}
        void ProcessEvents() override
        {
            RecordingView::ProcessEvents();
            if (front_.whilePending)
                front_.whilePending();
        }

    private:
        FakeWizardFrontEnd& front_;
    };

    std::vector<std::string>& log_;
    PendingProgress progress_{log_, *this};
};

}  // namespace somvara::uninstall::testing
