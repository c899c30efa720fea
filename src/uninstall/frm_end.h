#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class Tfrm_end;
}

namespace somvara::uninstall {

class Removal;

// The final window: closing it in any way deletes the uninstaller and ends the program.
class Tfrm_end : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_end(Removal& removal, QWidget* parent = nullptr);
    ~Tfrm_end() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private slots:
    void btn_closeClick();

private:
    void FormCreate();
    void SelfDelete();

    std::unique_ptr<Ui::Tfrm_end> ui;
    Removal& removal_;
    bool finished_ = false;
};

}  // namespace somvara::uninstall
