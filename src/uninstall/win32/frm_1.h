#pragma once

#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The welcome window, the application's main window: asks whether to remove the program.
class Tfrm_1 : public WizardForm {
public:
    Tfrm_1(Application& application, Removal& removal);

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;
    void Closing() override { FormClose(); }

    void FormClose();
    void btn_nextClick();
    void btn_cancelClick();

    HWND lb_1_ = nullptr;
    HWND lb_2_ = nullptr;
};

}  // namespace somvara::uninstall
