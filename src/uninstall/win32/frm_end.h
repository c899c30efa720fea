#pragma once

#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The final window: closing it in any way deletes the uninstaller and ends the program.
class Tfrm_end : public WizardForm {
public:
    explicit Tfrm_end(Application& application);

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;
    void Closing() override;
};

}  // namespace somvara::uninstall
