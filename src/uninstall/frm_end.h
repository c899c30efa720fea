#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class Tfrm_end;
}

namespace somvara::uninstall {

class WizardWindows;

// The final window: closing it in any way deletes the uninstaller and ends the program.
class Tfrm_end : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_end(WizardWindows& windows, QWidget* parent = nullptr);
    ~Tfrm_end() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    std::unique_ptr<Ui::Tfrm_end> ui;
    WizardWindows& windows_;
};

}  // namespace somvara::uninstall
