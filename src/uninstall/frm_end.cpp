#include "uninstall/frm_end.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "uninstall/artwork.h"
#include "uninstall/program_title.h"
#include "uninstall/removal.h"
#include "uninstall/wizard_window.h"
#include "ui_frm_end.h"

namespace somvara::uninstall {

Tfrm_end::Tfrm_end(Removal& removal, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_end>()), removal_(removal)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(629, 382);
    PaintBackground(*this, Qt::white);
    PaintBackground(*ui->Panel1, ButtonFace());
    ui->Image1->setPixmap(SidePicture());
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrm_end::btn_closeClick);
    connect(ui->btn_close, &QPushButton::clicked, this, &Tfrm_end::btn_closeClick);
    FormCreate();
    CenterOnScreen(*this);
}

Tfrm_end::~Tfrm_end() = default;

void Tfrm_end::FormCreate()
{
    setWindowTitle(ProgramTitle + QStringLiteral(" pašalinimas"));
    ui->lb_end1->setText(ProgramTitle);
}

void Tfrm_end::SelfDelete() { removal_.SelfDelete(); }

void Tfrm_end::btn_closeClick()
{
    // the program ends here; a later close must not start a second deletion
    if (finished_)
        return;
    finished_ = true;
    SelfDelete();
    QCoreApplication::exit(0);
}

void Tfrm_end::closeEvent(QCloseEvent* event)
{
    btn_closeClick();
    event->accept();
}

}  // namespace somvara::uninstall
