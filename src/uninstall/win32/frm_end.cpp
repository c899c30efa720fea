#include "uninstall/win32/frm_end.h"

#include "uninstall/win32/application.h"
#include "uninstall/win32/pictures.h"

namespace somvara::uninstall {
namespace {

constexpr int kFinish = 1;
constexpr int kPanelTop = 341;

}  // namespace

Tfrm_end::Tfrm_end(Application& application)
    : WizardForm(application,
                 // no border icons at all
                 {"frm_end", L"SomvaraUninstallEnd", WS_OVERLAPPED | WS_CAPTION, 629, 382, RGB(255, 255, 255), 41})
{
}

void Tfrm_end::CreateControls()
{
    AddPicture("Image1", UNINSTALL_PICTURE_SIDE, {0, 0, 181, 342});
    const HFONT heading = headingFont_.handle();
    AddLabel("Label1", "Programa", {200, 24, 420, 24}, heading);
    AddLabel("lb_end1", "lb_end1", {200, 48, 420, 24}, heading);
    AddLabel("Label2", "sėkmingai pašalinta", {200, 72, 420, 24}, heading);
    AddLabel("Label4", "Išeiti iš šalinimo programos,", {200, 124, 420, 17});
    AddLabel("Label3", "spauskite mygtuką \"Baigta\"", {200, 141, 420, 17});
    // which of the user's files stayed, and where: a few lines, wrapped
    AddLabel("lb_kept", "", {200, 180, 420, 140});
    SetFirstFocus(AddButton("BitBtn1", "&Baigta", {517, kPanelTop + 8, 96, 25}, kFinish, true));
    // the second "Baigta" sits in a panel of no height: it is there, and never seen
    AddControl("Panel2", WC_STATICW, 0, {0, kPanelTop, 629, 0});
    const HWND hidden = AddButton("btn_close", "&Baigta", {440, kPanelTop, 75, 0}, kFinish, true);
    SetWindowLongPtrW(hidden, GWL_STYLE, GetWindowLongPtrW(hidden, GWL_STYLE) & ~WS_TABSTOP);
}

void Tfrm_end::FormCreate() { application_.wizard().FormCreate(Window::frm_end); }

void Tfrm_end::Clicked(int id)
{
    if (id == kFinish)
        application_.wizard().btn_closeClick();
}

void Tfrm_end::Closing() { application_.wizard().FormClose(Window::frm_end); }

}  // namespace somvara::uninstall
