/*
 * Shows how far the removal has got and turns what happens in its window into calls on the
 * application's wizard. The removal drives the bar and the status line through the RemovalView
 * methods, which act on handles stored by CreateControls, so Create must have run before they are
 * called.
 */
#include "uninstall/win32/frm_uninstall.h"

#include <commctrl.h>

#include "uninstall/win32/application.h"
#include "uninstall/win32/pictures.h"

namespace somvara::uninstall {
namespace {

// Comes back as the id in Clicked, so it has to differ from that of a button added later.
constexpr int kCancel = 1;
constexpr int kPanelTop = 337;

}  // namespace

Tfrm_uninstall::Tfrm_uninstall(Application& application)
    : WizardForm(application,
                 // no system menu: the caption bar shows no buttons, not even a close box
                 {"frm_uninstall", L"SomvaraUninstallProgress", WS_OVERLAPPED | WS_CAPTION, 584, 382,
                  GetSysColor(COLOR_BTNFACE), 45}),
      pav1Font_(L"MS Sans Serif", 11, true, scale_)
{
}

void Tfrm_uninstall::CreateControls()
{
    AddLabel("lb_pav1", "lb_pav1", {16, 10, 552, 17}, pav1Font_.handle());
    AddLabel("Label2", "Programos komponentų šalinimas.", {32, 30, 536, 17});
    AddControl("Bevel1", WC_STATICW, SS_ETCHEDHORZ, {0, 58, 584, 2});
    AddPicture("Image2", UNINSTALL_PICTURE_WAIT, {40, 88, 35, 36});
    AddLabel("lb_pav2", "lb_pav2", {88, 90, 480, 17});
    AddLabel("Label4", "tai gali trukti keletą minučių.", {88, 107, 480, 17});
    AddLabel("Label5", "Būsena:", {88, 164, 64, 17});
    // The handle is kept because SetStatus rewrites this label during the removal.
    lb_info_ = AddLabel("lb_info", "lb_info", {156, 164, 412, 17});
    ProgressBar1_ = AddControl("ProgressBar1", PROGRESS_CLASSW, 0, {88, 188, 443, 16});
    SetFirstFocus(
        AddButton("btn_cancel", " &Atšaukti", {472, kPanelTop + 10, 96, 25}, kCancel, false, UNINSTALL_ICON_CANCEL));
}

void Tfrm_uninstall::FormCreate() { application_.wizard().FormCreate(Window::frm_uninstall); }

void Tfrm_uninstall::Clicked(int id)
{
    if (id == kCancel)
        application_.wizard().btn_cancelClick(Window::frm_uninstall);
}

void Tfrm_uninstall::Closing() { application_.wizard().FormClose(Window::frm_uninstall); }

// PBM_SETRANGE32 takes the maximum as a full int; the older PBM_SETRANGE would cut it to 16 bits.
void Tfrm_uninstall::SetProgressMax(int max) { SendMessageW(ProgressBar1_, PBM_SETRANGE32, 0, max); }

void Tfrm_uninstall::AdvanceProgress(int step)
{
    // The step is added to the present position: steps of 50 and 30 from 0 leave the bar at 80.
    SendMessageW(ProgressBar1_, PBM_DELTAPOS, static_cast<WPARAM>(step), 0);
}

void Tfrm_uninstall::SetStatus(const std::string& text) { win32::SetWindowTextUtf8(lb_info_, text); }

// a click on "Atšaukti" is handled here, and the removal waits for the question's answer
void Tfrm_uninstall::ProcessEvents() { win32::ProcessPendingMessages(); }

}  // namespace somvara::uninstall
