#include "desktop/status_line.h"

namespace somvara::desktop {

namespace {

const std::string kCloseRefused = "Programos negalima uždaryti, kol formuojama deklaracija";

}  // namespace

StatusLine::StatusLine(WindowFrontEnd& window, const bool& idle) : window_(window), idle_(idle) {}

void StatusLine::ShowCloseRefused()
{
    closeRefused_ = true;
    ShowAction();
}

void StatusLine::SetCaption(Control control, const std::string& text)
{
    if (control != Control::lb_action) {
        window_.SetCaption(control, text);
        return;
    }
    // the first text after the command is its outcome: the window may close again by then
    if (idle_)
        closeRefused_ = false;
    action_ = text;
    actionOfACommand_ = !idle_;
    ShowAction();
}

void StatusLine::ShowAction()
{
    if (!closeRefused_)
        window_.SetCaption(Control::lb_action, action_);
    else if (action_.empty() || !actionOfACommand_)
        // what an earlier command left is no text of the one running
        window_.SetCaption(Control::lb_action, kCloseRefused);
    else
        window_.SetCaption(Control::lb_action, action_ + " – " + kCloseRefused);
}

}  // namespace somvara::desktop
