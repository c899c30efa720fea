#include "payers/payer_dialog.h"

#include <QKeyEvent>
#include <functional>
#include <QStyle>
#include <QValidator>

#include "desktop/payer_dialog_rules.h"
#include "qtforms/enter_presses_button.h"
#include "qtforms/form_look.h"
#include "ui_payer_dialog.h"

namespace somvara {

namespace {

namespace rules = desktop::payer_dialog;

// Refuses a text, typed or pasted, that the field's rule does not accept; a pasted line
// break or control character becomes a space first (typed ones never reach the field).
class RuleValidator : public QValidator {
public:
    // `refused` hears of each text refused
    RuleValidator(bool (*accepted)(std::string_view), std::function<void(const std::string&)> refused, QObject* parent)
        : QValidator(parent), accepted_(accepted), refused_(std::move(refused))
    {
    }

    State validate(QString& input, int&) const override
    {
        const std::string pasted = rules::Pasted(input.toStdString());
        if (!accepted_(pasted)) {
            if (refused_)
                refused_(pasted);
            return Invalid;
        }
        input = QString::fromStdString(pasted);
        return Acceptable;
    }

private:
    bool (*accepted_)(std::string_view);
    std::function<void(const std::string&)> refused_;
};

// A key that types one character, not one of the editing or dialog keys.
bool TypesCharacter(const QKeyEvent& keyEvent)
{
    const int key = keyEvent.key();
    return keyEvent.text().size() == 1 && !(keyEvent.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
           key != Qt::Key_Delete && key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter &&
           key != Qt::Key_Backspace && key != Qt::Key_Tab && key != Qt::Key_Backtab;
}

}  // namespace

Tfrm_naujas_xml::Tfrm_naujas_xml(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frm_naujas_xml>())
{
    ui->setupUi(this);
    ApplyFormFont(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->btn_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->btn_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    ui->ed_pav->setMaxLength(static_cast<int>(rules::kNameLength));
    ui->ed_im_kodas->setMaxLength(static_cast<int>(rules::kCodeLength));
    // a refused ";" is said under the name, so that the key does not seem broken
    ui->lb_refused->hide();
    ui->ed_pav->setValidator(new RuleValidator(
        rules::NameAccepted,
        [this](const std::string& refused) {
            const std::string said = rules::RefusalText(refused);
            if (!said.empty()) {
                ui->lb_refused->setText(QString::fromStdString(said));
                ui->lb_refused->show();
            }
        },
        ui->ed_pav));
    // typed keys are filtered below; the validator also refuses pasted non-digits
    ui->ed_im_kodas->setValidator(new RuleValidator(rules::CodeAccepted, {}, ui->ed_im_kodas));
    ui->ed_im_kodas->installEventFilter(this);
    ui->ed_pav->installEventFilter(this);

    connect(ui->ed_pav, &QLineEdit::textChanged, this, &Tfrm_naujas_xml::ed_pavChange);
    connect(ui->ed_im_kodas, &QLineEdit::textChanged, this, &Tfrm_naujas_xml::ed_im_kodasChange);
    connect(ui->btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in a field confirms, as soon as both hold text
    for (QLineEdit* field : {ui->ed_pav, ui->ed_im_kodas})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (ui->btn_ok->isEnabled())
                ui->btn_ok->click();
        });
    connect(ui->btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    LetEnterPressFocusedButton(*this);
}

Tfrm_naujas_xml::~Tfrm_naujas_xml() = default;

void Tfrm_naujas_xml::SetPayer(const QString& name, const QString& code)
{
    // a name read from a file edited by hand is shown on one line, as it will be stored
    ui->ed_pav->setText(QString::fromStdString(rules::Pasted(name.toStdString())));
    ui->ed_im_kodas->setText(code);
}

QString Tfrm_naujas_xml::PayerName() const { return ui->ed_pav->text(); }

QString Tfrm_naujas_xml::PayerCode() const { return ui->ed_im_kodas->text(); }

QString Tfrm_naujas_xml::PayerLine() const { return PayerName() + u';' + PayerCode(); }

void Tfrm_naujas_xml::ed_pavChange()
{
    // the name changed as the user wanted: the last refusal is old news
    ui->lb_refused->hide();
    UpdateOkButton();
}

void Tfrm_naujas_xml::ed_im_kodasChange()
{
    // the code is shown in capitals, also when the edit command fills it in
    const QString text = ui->ed_im_kodas->text();
    const QString shown = QString::fromStdString(rules::CodeShown(text.toStdString()));
    if (text != shown) {
        ui->ed_im_kodas->setText(shown);
        return;
    }
    UpdateOkButton();
}

void Tfrm_naujas_xml::UpdateOkButton()
{
    ui->btn_ok->setEnabled(rules::OkEnabled({PayerName().toStdString(), PayerCode().toStdString()}));
}

void Tfrm_naujas_xml::ed_im_kodasKeyPress(QChar& Key)
{
    if (!rules::CodeKeyAllowed(Key.unicode()))
        Key = QChar(0);
}

bool Tfrm_naujas_xml::eventFilter(QObject* watched, QEvent* event)
{
    // keys that type no character (arrows, Delete) and the dialog's own keys pass untouched
    if (event->type() == QEvent::KeyPress && TypesCharacter(*static_cast<QKeyEvent*>(event))) {
        QChar typed = static_cast<QKeyEvent*>(event)->text().at(0);
        if (watched == ui->ed_im_kodas) {
            ed_im_kodasKeyPress(typed);
            if (typed.isNull())
                return true;
        }
        // a typed line break or control character is refused
        if (watched == ui->ed_pav && !rules::NameKeyAllowed(typed.unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace somvara
