#include "uninstall/win32/frm_1.h"

#include "uninstall/win32/application.h"
#include "uninstall/win32/pictures.h"

namespace somvara::uninstall {
namespace {

constexpr int kNext = 1;
constexpr int kCancel = 2;
constexpr int kPanelTop = 341;

}  // namespace

Tfrm_1::Tfrm_1(Application& application)
    : WizardForm(application,
                 // a close box and a minimize box, no maximize box
                 {"frm_1", L"SomvaraUninstallWelcome", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 629,
                  382, RGB(255, 255, 255), 41})
{
}

void Tfrm_1::CreateControls()
{
    AddPicture("Image1", UNINSTALL_PICTURE_SIDE, {0, 0, 181, 342});
    const HFONT heading = headingFont_.handle();
    AddLabel("Label1", "Programos", {200, 24, 420, 24}, heading);
    AddLabel("lb_1", "lb_1", {200, 48, 420, 24}, heading);
    AddLabel("Label2", "šalinimas", {200, 72, 420, 24}, heading);
    AddLabel("Label3", "Jei pageidaujate tęsti programos", {200, 124, 420, 17});
    AddLabel("lb_2", "lb_2", {200, 141, 420, 17});
    AddLabel("Label4", "šalinimo procesą, spauskite mygtuką \"Toliau\"", {200, 158, 420, 17});
    // first in tab order: the default button, which Enter presses
    const HWND next =
        AddButton("btn_next", "&Toliau ", {200, kPanelTop + 8, 96, 25}, kNext, true, UNINSTALL_ICON_NEXT, true);
    AddButton("btn_cancel", " &Atšaukti", {517, kPanelTop + 8, 96, 25}, kCancel, false, UNINSTALL_ICON_CANCEL);
    SetFirstFocus(next);
}

void Tfrm_1::FormCreate() { application_.wizard().FormCreate(Window::frm_1); }

void Tfrm_1::Clicked(int id)
{
    if (id == kNext)
        application_.wizard().btn_nextClick();
    if (id == kCancel)
        application_.wizard().btn_cancelClick(Window::frm_1);
}

// the window closes only with the whole program, whatever the answer
void Tfrm_1::Closing() { application_.wizard().FormClose(Window::frm_1); }

}  // namespace somvara::uninstall
