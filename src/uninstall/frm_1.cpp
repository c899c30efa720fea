#include "uninstall/frm_1.h"

#include <QCloseEvent>

#include "uninstall/artwork.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/program_title.h"
#include "uninstall/wizard_window.h"
#include "ui_frm_1.h"

namespace somvara::uninstall {

Tfrm_1::Tfrm_1(Removal& removal, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_1>()), removal_(removal)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(629, 382);
    PaintBackground(*this, Qt::white);
    PaintBackground(*ui->Panel1, ButtonFace());
    ui->Image1->setPixmap(SidePicture());
    ui->btn_next->setIcon(NextGlyph());
    ui->btn_next->setLayoutDirection(Qt::RightToLeft);  // glyph on the right
    ui->btn_cancel->setIcon(CancelGlyph());
    connect(ui->btn_next, &QPushButton::clicked, this, &Tfrm_1::btn_nextClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &Tfrm_1::btn_cancelClick);
    FormCreate();
    CenterOnScreen(*this);
}

Tfrm_1::~Tfrm_1() = default;

void Tfrm_1::FormCreate()
{
    ProgramTitle = ProductTitle();
    setWindowTitle(ProgramTitle + QStringLiteral(" pašalinimas"));
    ui->lb_1->setText(ProgramTitle);
    ui->lb_2->setText(ProgramTitle);
}

void Tfrm_1::btn_nextClick()
{
    auto* progress = LookUpWindow<Tfrm_uninstall>(QStringLiteral("frm_uninstall"), removal_, this);
    hide();
    progress->show();
    progress->Instaling(this);
}

void Tfrm_1::btn_cancelClick() { AskCancel(this); }

void Tfrm_1::closeEvent(QCloseEvent* event)
{
    if (AskCancel(this))
        event->accept();
    else
        event->ignore();
}

}  // namespace somvara::uninstall
