/*
 * Shows the progress of the removal and passes cancel clicks and close requests to the wizard. The
 * RemovalView methods change the widgets directly, and ProcessEvents lets the window react between
 * steps.
 */
#include "uninstall/frm_uninstall.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "uninstall/artwork.h"
#include "uninstall/wizard_window.h"
#include "uninstall/wizard_windows.h"
#include "ui_frm_uninstall.h"

namespace somvara::uninstall {

Tfrm_uninstall::Tfrm_uninstall(WizardWindows& windows, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_uninstall>()), windows_(windows)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(584, 382);
    PaintBackground(*this, ButtonFace());
    ui->Image2->setPixmap(WaitIcon());
    ui->btn_cancel->setIcon(CancelGlyph());
    Wizard& wizard = windows_.wizard();
    connect(ui->btn_cancel, &QPushButton::clicked, this, [&wizard] { wizard.btn_cancelClick(Window::frm_uninstall); });
    windows_.Add(Window::frm_uninstall, *this);
    wizard.FormCreate(Window::frm_uninstall);
    CenterOnScreen(*this);
}

Tfrm_uninstall::~Tfrm_uninstall() { windows_.Remove(*this); }

void Tfrm_uninstall::SetProgressMax(int max) { ui->ProgressBar1->setMaximum(max); }

// QProgressBar ignores a value outside its range: at 95 of 100, a step of 10 leaves the bar at 95.
// The steps should therefore add up to no more than the maximum.
void Tfrm_uninstall::AdvanceProgress(int step) { ui->ProgressBar1->setValue(ui->ProgressBar1->value() + step); }

void Tfrm_uninstall::SetStatus(const std::string& text) { ui->lb_info->setText(QString::fromStdString(text)); }

// Handles waiting events, repaints and clicks included, so btn_cancelClick may run before this
// call returns.
void Tfrm_uninstall::ProcessEvents() { QCoreApplication::processEvents(); }

void Tfrm_uninstall::closeEvent(QCloseEvent* event)
{
    if (windows_.wizard().FormClose(Window::frm_uninstall))
        event->accept();
    else
        event->ignore();
}

}  // namespace somvara::uninstall
