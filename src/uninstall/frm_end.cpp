/*
 * Builds the final window, whose two buttons and close request all lead to the wizard. Like the
 * other windows, it is registered with WizardWindows from construction to destruction, and that
 * object must outlive it.
 */
#include "uninstall/frm_end.h"

#include <QCloseEvent>

#include "uninstall/artwork.h"
#include "uninstall/wizard_window.h"
#include "uninstall/wizard_windows.h"
#include "ui_frm_end.h"

namespace somvara::uninstall {

Tfrm_end::Tfrm_end(WizardWindows& windows, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_end>()), windows_(windows)
{
    ui->setupUi(this);
    // No close button is asked for here, unlike in the welcome window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(629, 382);
    PaintBackground(*this, Qt::white);
    PaintBackground(*ui->Panel1, ButtonFace());
    ui->Image1->setPixmap(SidePicture());
    Wizard& wizard = windows_.wizard();
    connect(ui->BitBtn1, &QPushButton::clicked, this, [&wizard] { wizard.btn_closeClick(); });
    connect(ui->btn_close, &QPushButton::clicked, this, [&wizard] { wizard.btn_closeClick(); });
    windows_.Add(Window::frm_end, *this);
    wizard.FormCreate(Window::frm_end);
    CenterOnScreen(*this);
}

Tfrm_end::~Tfrm_end() { windows_.Remove(*this); }

void Tfrm_end::closeEvent(QCloseEvent* event)
{
    // Close requests can still come from the desktop, such as a keyboard shortcut; a false answer
    // keeps the window open.
    if (windows_.wizard().FormClose(Window::frm_end))
        event->accept();
    else
        event->ignore();
}

}  // namespace somvara::uninstall
