#include "uninstall/frm_uninstall.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "uninstall/artwork.h"
#include "uninstall/frm_end.h"
#include "uninstall/program_title.h"
#include "uninstall/wizard_window.h"
#include "ui_frm_uninstall.h"

namespace somvara::uninstall {

Tfrm_uninstall::Tfrm_uninstall(Removal& removal, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_uninstall>()), removal_(removal)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(584, 382);
    PaintBackground(*this, ButtonFace());
    ui->Image2->setPixmap(WaitIcon());
    ui->btn_cancel->setIcon(CancelGlyph());
    connect(ui->btn_cancel, &QPushButton::clicked, this, &Tfrm_uninstall::btn_cancelClick);
    FormCreate();
    CenterOnScreen(*this);
}

Tfrm_uninstall::~Tfrm_uninstall() = default;

void Tfrm_uninstall::FormCreate()
{
    setWindowTitle(ProgramTitle + QStringLiteral("  pašalinimas"));
    ui->lb_pav1->setText(QStringLiteral("Programos ") + ProgramTitle + QStringLiteral(" pašalinimas"));
    ui->lb_pav2->setText(QStringLiteral("Palaukite, kol bus pašalinta programa ") + ProgramTitle +
                         QStringLiteral(" -"));
}

void Tfrm_uninstall::Instaling(QObject* /*Sender*/)
{
    removal_.RemoveInstallation(*this);
    QWidget* owner = parentWidget() ? parentWidget() : this;
    auto* final = LookUpWindow<Tfrm_end>(QStringLiteral("frm_end"), removal_, owner);
    hide();
    final->exec();
}

bool Tfrm_uninstall::ApplicationUse(const std::string& fName) { return removal_.ApplicationUse(fName); }

void Tfrm_uninstall::KillProcess(const std::string& Name) { removal_.KillProcess(Name); }

void Tfrm_uninstall::SetProgressMax(int max) { ui->ProgressBar1->setMaximum(max); }

void Tfrm_uninstall::AdvanceProgress(int step) { ui->ProgressBar1->setValue(ui->ProgressBar1->value() + step); }

void Tfrm_uninstall::SetStatus(const std::string& text) { ui->lb_info->setText(QString::fromStdString(text)); }

void Tfrm_uninstall::ProcessEvents() { QCoreApplication::processEvents(); }

void Tfrm_uninstall::closeEvent(QCloseEvent* event) { event->ignore(); }

void Tfrm_uninstall::btn_cancelClick() { AskCancel(this); }

}  // namespace somvara::uninstall
