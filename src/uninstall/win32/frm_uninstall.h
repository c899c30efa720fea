#pragma once

#include <string>

#include "uninstall/removal.h"
#include "uninstall/win32/wizard_form.h"

namespace somvara::uninstall {

// The progress window; the removal reports to it while it runs. It has no caption bar
// buttons and cannot be closed.
class Tfrm_uninstall : public WizardForm, public RemovalView {
public:
    explicit Tfrm_uninstall(Application& application);

    void SetProgressMax(int max) override;
    void AdvanceProgress(int step) override;
    void SetStatus(const std::string& text) override;
    void ProcessEvents() override;

private:
    void CreateControls() override;
    void FormCreate() override;
    void Clicked(int id) override;
    void Closing() override;

    HWND lb_info_ = nullptr;
    HWND ProgressBar1_ = nullptr;
    win32::Font pav1Font_;
};

}  // namespace somvara::uninstall
