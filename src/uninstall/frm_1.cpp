/*
 * Builds the welcome window and ties it to the wizard: button clicks go to the wizard's handlers,
 * and a close request is accepted only if FormClose agrees. The window registers with
 * WizardWindows when built and leaves when destroyed, so that object must outlive it.
 */
#include "uninstall/frm_1.h"

#include <QCloseEvent>

#include "uninstall/artwork.h"
#include "uninstall/wizard_window.h"
#include "uninstall/wizard_windows.h"
#include "ui_frm_1.h"

namespace somvara::uninstall {

Tfrm_1::Tfrm_1(WizardWindows& windows, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_1>()), windows_(windows)
{
    ui->setupUi(this);
    // CustomizeWindowHint turns off the default title bar hints, so those wanted are listed one by
    // one.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(629, 382);
    PaintBackground(*this, Qt::white);
    PaintBackground(*ui->Panel1, ButtonFace());
    ui->Image1->setPixmap(SidePicture());
    ui->btn_next->setIcon(NextGlyph());
    ui->btn_next->setLayoutDirection(Qt::RightToLeft);  // glyph on the right
    ui->btn_cancel->setIcon(CancelGlyph());
    Wizard& wizard = windows_.wizard();
    connect(ui->btn_next, &QPushButton::clicked, this, [&wizard] { wizard.btn_nextClick(); });
    connect(ui->btn_cancel, &QPushButton::clicked, this, [&wizard] { wizard.btn_cancelClick(Window::frm_1); });
    // Registered before FormCreate, so the window is already known when the wizard's handler runs.
    windows_.Add(Window::frm_1, *this);
    wizard.FormCreate(Window::frm_1);
    CenterOnScreen(*this);
}

Tfrm_1::~Tfrm_1() { windows_.Remove(*this); }

void Tfrm_1::closeEvent(QCloseEvent* event)
{
    if (windows_.wizard().FormClose(Window::frm_1))
        event->accept();
    else
        event->ignore();
}

}  // namespace somvara::uninstall
