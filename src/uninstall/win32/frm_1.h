#pragma once

#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The welcome window, the application's main window: asks whether to remove the program.
class Tfrm_1 : public WizardForm {
public:
    explicit Tfrm_1(Application& application);

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;
    void Closing() override;
};

}  // namespace somvara::uninstall
