#pragma once

#include <string>

#include "uninstall/removal.h"
#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The progress window; the removal reports to it while it runs. It has no caption bar
// buttons and cannot be closed.
class Tfrm_uninstall : public WizardForm, public RemovalView {
public:
    Tfrm_uninstall(Application& application, Removal& removal);

    // removes the installation, then shows the final window modally
    void Instaling(WizardForm* Sender);
    bool ApplicationUse(const std::string& fName);
    void KillProcess(const std::string& Name);

    void SetProgressMax(int max) override;
    void AdvanceProgress(int step) override;
    void SetStatus(const std::string& text) override;
    void ProcessEvents() override;

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;

    void btn_cancelClick();

    HWND lb_pav1_ = nullptr;
    HWND lb_pav2_ = nullptr;
    HWND lb_info_ = nullptr;
    HWND ProgressBar1_ = nullptr;
    win32::Font pav1Font_;
};

}  // namespace somvara::uninstall
