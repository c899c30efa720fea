#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class Tfrm_1;
}

namespace somvara::uninstall {

class Removal;

// The welcome window, the application's main window.
class Tfrm_1 : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_1(Removal& removal, QWidget* parent = nullptr);
    ~Tfrm_1() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private slots:
    void btn_nextClick();
    void btn_cancelClick();

private:
    void FormCreate();

    std::unique_ptr<Ui::Tfrm_1> ui;
    Removal& removal_;
};

}  // namespace somvara::uninstall
