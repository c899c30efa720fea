#include "app/main_window.h"

#include <QDate>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QUrl>

#include "app/paths.h"
#include "app/user_dialogs.h"
#include "payers/enter_presses_button.h"
#include "payers/form_look.h"
#include "ui_main_window.h"
#include "workbook/excel_app.h"

namespace somvara {

namespace {

constexpr int kFirstTaxYear = 2020;

QIcon ButtonIcon(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), widget->style()->standardIcon(fallback));
}

}  // namespace

Tfrm_export_xml::Tfrm_export_xml(std::filesystem::path programFolder, UserDialogs& dialogs, DesktopShell& shell,
                                 QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::frm_export_xml>()),
      programFolder_(std::move(programFolder)),
      dialogs_(dialogs),
      shell_(shell)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ApplyFormFont(this);
    setFixedSize(size());

    ui->btn_new->setIcon(ButtonIcon(this, "list-add", QStyle::SP_FileIcon));
    ui->btn_koreguoti->setIcon(ButtonIcon(this, "document-properties", QStyle::SP_FileDialogDetailedView));
    ui->btn_open->setIcon(ButtonIcon(this, "document-open", QStyle::SP_DialogOpenButton));
    ui->btn_valyti->setIcon(ButtonIcon(this, "edit-clear", QStyle::SP_DialogResetButton));
    ui->btn_gpm312->setIcon(ButtonIcon(this, "document-save", QStyle::SP_DialogSaveButton));
    ui->btn_papildyti->setIcon(ButtonIcon(this, "document-save-as", QStyle::SP_FileDialogContentsView));
    ui->btn_close->setIcon(ButtonIcon(this, "application-exit", QStyle::SP_DialogCloseButton));

    // the status bar's one panel, 150 pixels wide; nothing writes to it
    auto* statusPanel = new QLabel(ui->StatusBar1);
    statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel->setGeometry(0, 2, 150, ui->StatusBar1->height() - 2);

    ui->lb_copyright->setText(QStringLiteral(SOMVARA_MAKER_NAME));
    ui->lb_copyright->setFont(
        InstalledFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}, 12));
    ui->lb_copyright->adjustSize();
    ui->lb_copyright->installEventFilter(this);

    connect(ui->btn_close, &QPushButton::clicked, this, &Tfrm_export_xml::btn_closeClick);
    connect(ui->btn_open, &QPushButton::clicked, this, &Tfrm_export_xml::btn_openClick);
    connect(ui->btn_valyti, &QPushButton::clicked, this, &Tfrm_export_xml::btn_valytiClick);
    connect(ui->btn_formos, &QPushButton::clicked, this, &Tfrm_export_xml::btn_formosClick);
    connect(ui->btn_template, &QPushButton::clicked, this, &Tfrm_export_xml::btn_templateClick);
    connect(ui->btn_new, &QPushButton::clicked, this, &Tfrm_export_xml::btn_newClick);
    connect(ui->btn_koreguoti, &QPushButton::clicked, this, &Tfrm_export_xml::btn_koreguotiClick);
    connect(ui->btn_gpm312, &QPushButton::clicked, this, &Tfrm_export_xml::btn_gpm312Click);
    connect(ui->btn_papildyti, &QPushButton::clicked, this, &Tfrm_export_xml::btn_papildytiClick);
    // only the user's choice raises the change handler, never the program's own refills
    connect(ui->cb_asmuo, &QComboBox::activated, this, &Tfrm_export_xml::cb_asmuoChange);
    connect(ui->dt_metai, &QComboBox::activated, this, &Tfrm_export_xml::cb_asmuoChange);
    connect(ui->cb_asmuo, &QComboBox::currentIndexChanged, this, &Tfrm_export_xml::UpdatePayerButtons);
    LetEnterPressFocusedButton(*this);

    FillYears();
    FormCreate();
    UpdatePayerButtons();
}

Tfrm_export_xml::~Tfrm_export_xml() = default;

void Tfrm_export_xml::FillYears()
{
    // every year from the first supported one to the current; the year being declared is the previous one
    const int currentYear = std::max(QDate::currentDate().year(), kFirstTaxYear);
    for (int year = kFirstTaxYear; year <= currentYear; ++year)
        ui->dt_metai->addItem(QString::number(year));
    const int declared = ui->dt_metai->findText(QString::number(currentYear - 1));
    ui->dt_metai->setCurrentIndex(declared >= 0 ? declared : ui->dt_metai->count() - 1);
}

void Tfrm_export_xml::FormCreate()
{
    SettingsIni = std::make_unique<QSettings>(FromPath(ProgramFile("_nustatymai.ini")), QSettings::IniFormat);
    bool isNumber = false;
    int index = SettingsIni->value(QStringLiteral("NUSTATYMAI/asmuo"), QString()).toString().toInt(&isNumber);
    FillPayers(isNumber ? index : 0);
    ui->lb_action->setText(QString());
}

std::filesystem::path Tfrm_export_xml::ProgramFile(const char* relativeName) const
{
    return programFolder_ / relativeName;
}

void Tfrm_export_xml::ShowError(const QString& text, const QString& detail)
{
    dialogs_.ShowMessage(this, MessageKind::Error, text, detail);
}

void Tfrm_export_xml::btn_closeClick() { close(); }

void Tfrm_export_xml::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the program, or clears the workbook while a command holds the close button
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (ui->btn_close->isEnabled())
            ui->btn_close->click();
        else if (ui->btn_valyti->isEnabled())
            ui->btn_valyti->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfrm_export_xml::btn_openClick()
{
    const FileQuestion question{QStringLiteral("Pasirinkite užpildytą GPM312 šabloną"), WorkbookStartFolder(),
                                QStringLiteral("XLS, XLSX, ODS (*.xls *.xlsx *.ods)")};
    SetWorkbook(dialogs_.ChooseOpenFile(this, question));
}

QString Tfrm_export_xml::WorkbookStartFolder() const
{
    if (lastWorkbook_)
        return QFileInfo(*lastWorkbook_).absolutePath();
    return FromPath(ProgramFile("sablonas"));
}

void Tfrm_export_xml::btn_valytiClick() { SetWorkbook(std::nullopt); }

void Tfrm_export_xml::SetWorkbook(const std::optional<QString>& path)
{
    lb_dok_link = path;
    if (path)
        lastWorkbook_ = path;
    ui->lb_dok_pav->setText(path ? QFileInfo(*path).fileName() : QStringLiteral("Dokumentas nepasirinktas"));
    ui->btn_gpm312->setEnabled(path.has_value());
    ui->btn_papildyti->setEnabled(path.has_value());
}

void Tfrm_export_xml::UpdatePayerButtons()
{
    // editing needs a payer to edit
    ui->btn_koreguoti->setEnabled(ui->cb_asmuo->currentIndex() >= 0);
}

void Tfrm_export_xml::btn_formosClick()
{
    const QString folder = FromPath(ProgramFile("formos"));
    QDir().mkdir(folder);
    shell_.Open(QUrl::fromLocalFile(folder + u'/'));
}

void Tfrm_export_xml::btn_templateClick()
{
    shell_.Open(QUrl::fromLocalFile(FromPath(ProgramFile("sablonas")) + u'/'));
}

void Tfrm_export_xml::lb_copyrightClick() { shell_.Open(QUrl(QStringLiteral(SOMVARA_MAKER_URL))); }

void Tfrm_export_xml::lb_copyrightMouseMove()
{
    QLabel* label = ui->lb_copyright;
    label->setCursor(Qt::PointingHandCursor);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->adjustSize();
}

void Tfrm_export_xml::lb_copyrightMouseLeave()
{
    QLabel* label = ui->lb_copyright;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(false);
    label->setFont(font);
}

bool Tfrm_export_xml::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lb_copyright) {
        switch (event->type()) {
        case QEvent::MouseMove: lb_copyrightMouseMove(); break;
        case QEvent::Leave: lb_copyrightMouseLeave(); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                ui->lb_copyright->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                lb_copyrightClick();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace somvara
