#include "payers/payer_dialog.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "payers/enter_presses_button.h"
#include "payers/form_look.h"
#include "ui_payer_dialog.h"

namespace somvara {

Tfrm_naujas_xml::Tfrm_naujas_xml(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frm_naujas_xml>())
{
    ui->setupUi(this);
    ApplyFormFont(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->btn_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->btn_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    // ";" splits a file line into fields, so a name must not hold one (typed or pasted)
    ui->ed_pav->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), ui->ed_pav));
    // typed keys are filtered below; the validator also refuses pasted non-digits
    ui->ed_im_kodas->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->ed_im_kodas));
    ui->ed_im_kodas->installEventFilter(this);

    connect(ui->ed_pav, &QLineEdit::textChanged, this, &Tfrm_naujas_xml::ed_pavChange);
    connect(ui->ed_im_kodas, &QLineEdit::textChanged, this, &Tfrm_naujas_xml::ed_im_kodasChange);
    connect(ui->btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    LetEnterPressFocusedButton(*this);
}

Tfrm_naujas_xml::~Tfrm_naujas_xml() = default;

void Tfrm_naujas_xml::SetPayer(const QString& name, const QString& code)
{
    ui->ed_pav->setText(name);
    ui->ed_im_kodas->setText(code);
}

QString Tfrm_naujas_xml::PayerName() const { return ui->ed_pav->text(); }

QString Tfrm_naujas_xml::PayerCode() const { return ui->ed_im_kodas->text(); }

QString Tfrm_naujas_xml::PayerLine() const { return PayerName() + u';' + PayerCode(); }

void Tfrm_naujas_xml::ed_pavChange() { UpdateOkButton(); }

void Tfrm_naujas_xml::ed_im_kodasChange()
{
    // the code is shown in capitals, also when the edit command fills it in
    const QString text = ui->ed_im_kodas->text();
    if (text != text.toUpper()) {
        ui->ed_im_kodas->setText(text.toUpper());
        return;
    }
    UpdateOkButton();
}

void Tfrm_naujas_xml::UpdateOkButton()
{
    ui->btn_ok->setEnabled(!ui->ed_pav->text().isEmpty() && !ui->ed_im_kodas->text().isEmpty());
}

void Tfrm_naujas_xml::ed_im_kodasKeyPress(QChar& Key)
{
    const bool allowed = (Key >= u'0' && Key <= u'9') || Key == QChar(8) || Key == QChar(9);
    if (!allowed)
        Key = QChar(0);
}

bool Tfrm_naujas_xml::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ed_im_kodas && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        // keys that type no character (arrows, Delete) and the dialog's own keys pass untouched
        const int key = keyEvent->key();
        const bool typesCharacter =
            text.size() == 1 && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            key != Qt::Key_Delete && key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter;
        if (typesCharacter) {
            QChar typed = text.at(0);
            ed_im_kodasKeyPress(typed);
            if (typed.isNull())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace somvara
