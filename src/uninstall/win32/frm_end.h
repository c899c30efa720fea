#pragma once

#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The final window: closing it in any way deletes the uninstaller and ends the program.
class Tfrm_end : public WizardForm {
public:
    Tfrm_end(Application& application, Removal& removal);

    // Shows the window in place of `replaced`, which is hidden once this one shows, until the
    // window is closed or the program is told to end.
    void ShowModal(WizardForm& replaced);

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;
    void Closing() override { FormClose(); }

    void FormClose();
    void btn_closeClick();
    void SelfDelete();

    HWND lb_end1_ = nullptr;
    bool finished_ = false;
};

}  // namespace somvara::uninstall
