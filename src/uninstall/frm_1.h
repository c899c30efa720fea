#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class Tfrm_1;
}

namespace somvara::uninstall {

class WizardWindows;

// The welcome window, the application's main window.
class Tfrm_1 : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_1(WizardWindows& windows, QWidget* parent = nullptr);
    ~Tfrm_1() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc does nothing in the wizard
    void reject() override {}

private:
    std::unique_ptr<Ui::Tfrm_1> ui;
    WizardWindows& windows_;
};

}  // namespace somvara::uninstall
