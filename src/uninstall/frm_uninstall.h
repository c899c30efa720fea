#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "uninstall/removal.h"

namespace Ui {
class Tfrm_uninstall;
}

namespace somvara::uninstall {

// The progress window; the removal reports to it while it runs.
class Tfrm_uninstall : public QDialog, public RemovalView {
    Q_OBJECT

public:
    explicit Tfrm_uninstall(Removal& removal, QWidget* parent = nullptr);
    ~Tfrm_uninstall() override;

    // removes the installation, then shows the final window modally
    void Instaling(QObject* Sender);
    bool ApplicationUse(const std::string& fName);
    void KillProcess(const std::string& Name);

    void SetProgressMax(int max) override;
    void AdvanceProgress(int step) override;
    void SetStatus(const std::string& text) override;
    void ProcessEvents() override;

protected:
    // the window has no close box and cannot be closed
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private slots:
    void btn_cancelClick();

private:
    void FormCreate();

    std::unique_ptr<Ui::Tfrm_uninstall> ui;
    Removal& removal_;
};

}  // namespace somvara::uninstall
