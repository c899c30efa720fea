#include "uninstall/wizard.h"

namespace somvara::uninstall {

const char* ObjectName(Window window)
{
    switch (window) {
    case Window::frm_1: return "frm_1";
    case Window::frm_uninstall: return "frm_uninstall";
    case Window::frm_end: return "frm_end";
    }
    return "";
}

const char* ObjectName(Label label)
{
    switch (label) {
    case Label::lb_1: return "lb_1";
    case Label::lb_2: return "lb_2";
    case Label::lb_pav1: return "lb_pav1";
    case Label::lb_pav2: return "lb_pav2";
    case Label::lb_end1: return "lb_end1";
    case Label::lb_kept: return "lb_kept";
    }
    return "";
}

Window WindowOf(Label label)
{
    switch (label) {
    case Label::lb_1:
    case Label::lb_2: return Window::frm_1;
    case Label::lb_pav1:
    case Label::lb_pav2: return Window::frm_uninstall;
    case Label::lb_end1:
    case Label::lb_kept: return Window::frm_end;
    }
    return Window::frm_1;
}

std::string KeptSentence(const std::string& folder, const std::vector<std::string>& kept)
{
    if (kept.empty())
        return {};
    std::string names;
    for (const std::string& name : kept)
        names += (names.empty() ? "" : ", ") + name;
    return "Jūsų failai palikti aplanke " + folder + ": " + names + ".";
}

Wizard::Wizard(Removal& removal, WizardFrontEnd& front) : removal_(removal), front_(front) {}

void Wizard::FormCreate(Window window)
{
    switch (window) {
    case Window::frm_1:
        ProgramTitle = "\"Somvara\"";
        front_.SetCaption(window, ProgramTitle + " pašalinimas");
        front_.SetText(Label::lb_1, ProgramTitle);
        front_.SetText(Label::lb_2, ProgramTitle);
        break;
    case Window::frm_uninstall:
        // two blanks, unlike the other two windows
        front_.SetCaption(window, ProgramTitle + "  pašalinimas");
        front_.SetText(Label::lb_pav1, "Programos " + ProgramTitle + " pašalinimas");
        front_.SetText(Label::lb_pav2, "Palaukite, kol bus pašalinta programa " + ProgramTitle + " -");
        break;
    case Window::frm_end:
        front_.SetCaption(window, ProgramTitle + " pašalinimas");
        front_.SetText(Label::lb_end1, ProgramTitle);
        break;
    }
}

void Wizard::btn_nextClick()
{
    // shown before the welcome window goes, so that the keyboard's focus passes straight to it
    front_.Show(Window::frm_uninstall);
    front_.Hide(Window::frm_1);
    Instaling();
}

void Wizard::Instaling()
{
    // a cancel confirmed meanwhile only ends the program: the removal runs all its steps
    removal_.RemoveInstallation(front_.Progress());
    if (terminated_) {
        // nothing waits for the user, and the uninstaller stays
        front_.Hide(Window::frm_uninstall);
        return;
    }
    front_.Show(Window::frm_end);
    front_.SetText(Label::lb_kept, KeptSentence(removal_.InstallDir(), removal_.KeptUserFiles()));
    front_.Hide(Window::frm_uninstall);
    front_.RunModal(Window::frm_end);
}

void Wizard::btn_cancelClick(Window window) { AskCancel(window); }

void Wizard::btn_closeClick()
{
    // the program ends here; a later close must not start a second deletion
    if (selfDeleted_)
        return;
    selfDeleted_ = true;
    removal_.SelfDelete();
    End();
}

bool Wizard::FormClose(Window window)
{
    switch (window) {
    case Window::frm_1:
        // No keeps the window open
        return AskCancel(window);
    case Window::frm_uninstall:
        // it has no close box: the removal runs to its end
        return false;
    case Window::frm_end: btn_closeClick(); return true;
    }
    return false;
}

bool Wizard::AskCancel(Window owner)
{
    const bool yes = front_.Ask(owner, "Atšaukti " + ProgramTitle + " pašalinimą?");
    if (yes)
        End();
    return yes;
}

void Wizard::End()
{
    terminated_ = true;
    front_.Terminate();
}

}  // namespace somvara::uninstall
