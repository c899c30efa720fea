#include "uninstall/win32/frm_end.h"

#include "uninstall/removal.h"
#include "uninstall/win32/application.h"
#include "uninstall/win32/pictures.h"
#include "uninstall/win32/program_title.h"

namespace somvara::uninstall {
namespace {

constexpr int kFinish = 1;
constexpr int kPanelTop = 341;

}  // namespace

Tfrm_end::Tfrm_end(Application& application, Removal& removal)
    : WizardForm(application, removal,
                 // no border icons at all
                 {"frm_end", L"SomvaraUninstallEnd", WS_OVERLAPPED | WS_CAPTION, 629, 382, RGB(255, 255, 255), 41})
{
}

void Tfrm_end::CreateControls()
{
    AddPicture("Image1", UNINSTALL_PICTURE_SIDE, {0, 0, 181, 342});
    const HFONT heading = headingFont_.handle();
    AddLabel("Label1", "Programa", {200, 24, 420, 24}, heading);
    lb_end1_ = AddLabel("lb_end1", "lb_end1", {200, 48, 420, 24}, heading);
    AddLabel("Label2", "sėkmingai pašalinta", {200, 72, 420, 24}, heading);
    AddLabel("Label4", "Išeiti iš šalinimo programos,", {200, 124, 420, 17});
    AddLabel("Label3", "spauskite mygtuką \"Baigta\"", {200, 141, 420, 17});
    SetFirstFocus(AddButton("BitBtn1", "&Baigta", {517, kPanelTop + 8, 96, 25}, kFinish, true));
    // the second "Baigta" sits in a panel of no height: it is there, and never seen
    AddControl("Panel2", WC_STATICW, 0, {0, kPanelTop, 629, 0});
    const HWND hidden = AddButton("btn_close", "&Baigta", {440, kPanelTop, 75, 0}, kFinish, true);
    SetWindowLongPtrW(hidden, GWL_STYLE, GetWindowLongPtrW(hidden, GWL_STYLE) & ~WS_TABSTOP);
}

void Tfrm_end::FormCreate()
{
    SetCaption(ProgramTitle + " pašalinimas");
    win32::SetWindowTextUtf8(lb_end1_, ProgramTitle);
}

void Tfrm_end::ShowModal(WizardForm& replaced)
{
    // a cancelled removal ends here: nothing waits for the user
    if (application_.Terminated()) {
        replaced.Hide();
        return;
    }
    // shown before the other goes, so that the keyboard's focus passes straight to it
    Show();
    replaced.Hide();
    win32::RunModal(handle(), nullptr, finished_);
    Hide();
}

void Tfrm_end::Clicked(int id)
{
    if (id == kFinish)
        btn_closeClick();
}

void Tfrm_end::btn_closeClick()
{
    // the program ends here; a later close must not start a second deletion
    if (finished_)
        return;
    finished_ = true;
    SelfDelete();
    application_.Terminate();
}

void Tfrm_end::FormClose() { btn_closeClick(); }

void Tfrm_end::SelfDelete() { removal_.SelfDelete(); }

}  // namespace somvara::uninstall
