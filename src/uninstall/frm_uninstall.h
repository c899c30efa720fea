/*
 * Declares a dialog that doubles as the view a removal reports to, so the removal code can depend
 * on the RemovalView interface alone.
 */
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "uninstall/removal.h"

namespace Ui {
class Tfrm_uninstall;
}

namespace somvara::uninstall {

class WizardWindows;

// The progress window; the removal reports to it while it runs.
class Tfrm_uninstall : public QDialog, public RemovalView {
    Q_OBJECT

public:
    explicit Tfrm_uninstall(WizardWindows& windows, QWidget* parent = nullptr);
    ~Tfrm_uninstall() override;

    void SetProgressMax(int max) override;
    void AdvanceProgress(int step) override;
    void SetStatus(const std::string& text) override;
    void ProcessEvents() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Left empty so that Esc doesn't hide the dialog.
    void reject() override {}

private:
    // The type is incomplete here, so the destructor must be defined where the generated header is
    // included.
    std::unique_ptr<Ui::Tfrm_uninstall> ui;
    WizardWindows& windows_;
};

}  // namespace somvara::uninstall
