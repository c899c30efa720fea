#include "uninstall/win32/frm_1.h"

#include "uninstall/win32/application.h"
#include "uninstall/win32/frm_uninstall.h"
#include "uninstall/win32/pictures.h"
#include "uninstall/win32/program_title.h"
#include "uninstall/win32/question.h"

namespace somvara::uninstall {
namespace {

constexpr int kNext = 1;
constexpr int kCancel = 2;
constexpr int kPanelTop = 341;

}  // namespace

Tfrm_1::Tfrm_1(Application& application, Removal& removal)
    : WizardForm(application, removal,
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
    lb_1_ = AddLabel("lb_1", "lb_1", {200, 48, 420, 24}, heading);
    AddLabel("Label2", "šalinimas", {200, 72, 420, 24}, heading);
    AddLabel("Label3", "Jei pageidaujate tęsti programos", {200, 124, 420, 17});
    lb_2_ = AddLabel("lb_2", "lb_2", {200, 141, 420, 17});
    AddLabel("Label4", "šalinimo procesą, spauskite mygtuką \"Toliau\"", {200, 158, 420, 17});
    // first in tab order: the default button, which Enter presses
    const HWND next =
        AddButton("btn_next", "&Toliau ", {200, kPanelTop + 8, 96, 25}, kNext, true, UNINSTALL_ICON_NEXT, true);
    AddButton("btn_cancel", " &Atšaukti", {517, kPanelTop + 8, 96, 25}, kCancel, false, UNINSTALL_ICON_CANCEL);
    SetFirstFocus(next);
}

void Tfrm_1::FormCreate()
{
    ProgramTitle = ProductTitle();
    SetCaption(ProgramTitle + " pašalinimas");
    win32::SetWindowTextUtf8(lb_1_, ProgramTitle);
    win32::SetWindowTextUtf8(lb_2_, ProgramTitle);
}

void Tfrm_1::Clicked(int id)
{
    if (id == kNext)
        btn_nextClick();
    if (id == kCancel)
        btn_cancelClick();
}

void Tfrm_1::btn_nextClick()
{
    auto& progress = application_.LookUp<Tfrm_uninstall>("frm_uninstall", removal_);
    // shown before this one goes, so that the keyboard's focus passes straight to it
    progress.Show();
    Hide();
    progress.Instaling(this);
}

void Tfrm_1::btn_cancelClick() { AskCancel(handle(), application_); }

// No keeps the window open: it closes only with the whole program
void Tfrm_1::FormClose() { AskCancel(handle(), application_); }

}  // namespace somvara::uninstall
