/*
 * Puts the main form on screen and joins it to behaviour_, which decides what happens. Clicks,
 * list choices, keys, closing and the first showing are passed to behaviour_; it answers through
 * this class, which changes the widgets, shows dialogs and opens files or pages. Controls are
 * addressed by their Control value, an index into widgets_, so that table has to be filled before
 * behaviour_ is started. Text crosses the boundary as std::string and is converted to QString
 * here.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "app/result_dialog.h"
#include "app/paths.h"
#include "app/user_dialogs.h"
#include "desktop/system_text.h"
#include "qtforms/enter_presses_button.h"
#include "qtforms/form_look.h"
#include "payers/payer_dialog.h"
#include "ui_main_window.h"

namespace somvara {

namespace {

using desktop::Control;

// The desktop theme's icon is used where it has one by that name, otherwise the style's standard
// picture.
QIcon ButtonIcon(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), widget->style()->standardIcon(fallback));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// behaviour_ receives *this while the window is still being built, so nothing may be asked of it
// until the widgets exist. The dialogs and the shell are kept by reference and must outlive the
// window.
Tfrm_export_xml::Tfrm_export_xml(std::filesystem::path programFolder, UserDialogs& dialogs, DesktopShell& shell,
                                 QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::frm_export_xml>()),
      dialogs_(dialogs),
      shell_(shell),
      behaviour_(std::move(programFolder), *this)
{
    // Creates the widgets; every use of a ui member has to come after it.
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
    // Routes the label's mouse events through eventFilter, which makes it act as a link.
    ui->lb_copyright->installEventFilter(this);

    for (int i = 0; i < desktop::kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        // the behaviour's controls are the form's widgets of the same names
        widgets_[static_cast<std::size_t>(i)] = findChild<QWidget*>(QString::fromLatin1(desktop::ObjectName(control)));
        // Stops the program at start, so later calls can use Widget() without testing for null.
        if (!Widget(control))
            qFatal("main_window.ui has no control %s", desktop::ObjectName(control));
        if (auto* button = qobject_cast<QPushButton*>(Widget(control)))
            connect(button, &QPushButton::clicked, this, [this, control] { behaviour_.Clicked(control); });
        // only the user's choice raises the change handler, never the program's own refills
        if (auto* list = qobject_cast<QComboBox*>(Widget(control)))
            connect(list, &QComboBox::activated, this, [this, control] { behaviour_.Changed(control); });
    }
    LetEnterPressFocusedButton(*this);

    // payers sort as the user's language has it
    desktop::UseSortingLocale(QLocale().name().toStdString());
    // Comes last, since from here on behaviour_ may call back for any control, and those calls
    // look it up in widgets_.
    behaviour_.FormCreate();
}

// Defined here, where ui_main_window.h makes the form type complete; the unique_ptr needs that to
// delete it.
Tfrm_export_xml::~Tfrm_export_xml() = default;

std::optional<QString> Tfrm_export_xml::ChosenWorkbook() const
{
    const auto& chosen = behaviour_.ChosenWorkbook();
    return chosen ? std::optional(FromPath(*chosen)) : std::nullopt;
}

std::optional<QString> Tfrm_export_xml::SelectedPayerCode() const
{
    const auto& code = behaviour_.SelectedPayerCode();
    return code ? std::optional(Text(*code)) : std::nullopt;
}

// Esc without modifiers ends here; other keys, and Esc with a modifier, keep Qt's usual handling.
void Tfrm_export_xml::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        behaviour_.EscapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// CloseWindow passes through here too, as close() sends this event, so behaviour_ can refuse
// either way of closing.
void Tfrm_export_xml::closeEvent(QCloseEvent* event)
{
    if (behaviour_.FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Called when another start of the program asks for this window. A minimized window is restored
// first, because raising it does not do that.
void Tfrm_export_xml::ComeForward()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // a dialog the window waits for stays over it
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog != nullptr && dialog != this) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void Tfrm_export_xml::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The event comes again whenever the window is shown anew, for instance after hiding; FormShow
    // must run once.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // from the event loop, once the window stands where it shows: a box then centres over it
    QTimer::singleShot(0, this, [this] { behaviour_.FormShow(); });
}

QWidget* Tfrm_export_xml::Widget(Control control) const { return widgets_[static_cast<std::size_t>(control)]; }

// A control that is not a label is passed over silently.
void Tfrm_export_xml::SetCaption(Control control, const std::string& text)
{
    if (auto* label = qobject_cast<QLabel*>(Widget(control)))
        label->setText(Text(text));
}

void Tfrm_export_xml::SetToolTip(Control control, const std::string& text) { Widget(control)->setToolTip(Text(text)); }

void Tfrm_export_xml::SetEnabled(Control control, bool enabled) { Widget(control)->setEnabled(enabled); }

// The control must be a combo box. The first entry added to an empty list becomes current by
// itself, so the selection is set last; -1 leaves nothing selected.
void Tfrm_export_xml::FillList(Control control, const std::vector<std::string>& entries, int selected)
{
    auto* list = qobject_cast<QComboBox*>(Widget(control));
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(Text(entry));
    list->setCurrentIndex(selected);
}

// Gives -1 when nothing is selected.
int Tfrm_export_xml::SelectedIndex(Control control) const
{
    return qobject_cast<QComboBox*>(Widget(control))->currentIndex();
}

// Shortens the middle text so that all three fit the label, measured in the label's own font, and
// returns the result without setting it. If before and after need 320 pixels of a 300 pixel label,
// the room is -20 and is taken as 0.
std::string Tfrm_export_xml::FitMiddle(Control label, const std::string& before, const std::string& middle,
                                       const std::string& after) const
{
    const QWidget* widget = Widget(label);
    const QFontMetrics metrics(widget->font());
    const int room = widget->width() - metrics.horizontalAdvance(Text(before) + Text(after));
    return before + metrics.elidedText(Text(middle), Qt::ElideMiddle, std::max(room, 0)).toStdString() + after;
}

void Tfrm_export_xml::SetProgressRange(int maximum) { ui->ProgressBar1->setRange(0, maximum); }

void Tfrm_export_xml::SetProgress(int value) { ui->ProgressBar1->setValue(value); }

// Override cursors stack up, so each call with true needs one with false, or the wait cursor
// stays.
void Tfrm_export_xml::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Input handlers can run inside this call, so behaviour_ may be entered again before its caller
// has finished.
void Tfrm_export_xml::ProcessPendingEvents() { QCoreApplication::processEvents(); }

std::optional<std::filesystem::path> Tfrm_export_xml::AskFile(const desktop::FileQuestion& question)
{
    const std::optional<QString> chosen = dialogs_.ChooseOpenFile(
        this, FileQuestion{Text(question.title), FromPath(question.startFolder), Text(question.filter)});
    return chosen ? std::optional(ToPath(*chosen)) : std::nullopt;
}

bool Tfrm_export_xml::ShowMessage(const desktop::Message& message)
{
    return dialogs_.Show(this, Message{message.kind, Text(message.text), Text(message.detail), Text(message.details),
                                       Text(message.action)});
}

void Tfrm_export_xml::ShowResult(const desktop::WrittenResult& result, desktop::ResultActions& actions)
{
    ResultDialog dialog(this, result, actions);
    dialogs_.RunModal(dialog);
}

// Opens the payer form filled with the given entry. Anything but acceptance gives nullopt, so the
// caller can tell a cancelled edit from an unchanged one.
std::optional<desktop::PayerEntry> Tfrm_export_xml::AskPayer(const desktop::PayerEntry& shown)
{
    Tfrm_naujas_xml dialog(this);
    dialog.SetPayer(Text(shown.name), Text(shown.code));
    if (dialogs_.RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return desktop::PayerEntry{dialog.PayerName().toStdString(), dialog.PayerCode().toStdString()};
}

bool Tfrm_export_xml::OpenInShell(const std::filesystem::path& fileOrFolder)
{
    return shell_.Open(QUrl::fromLocalFile(FromPath(fileOrFolder)));
}

bool Tfrm_export_xml::OpenWebPage(const std::string& address) { return shell_.Open(QUrl(Text(address))); }

void Tfrm_export_xml::CloseWindow() { close(); }

// Runs on each mouse move over the label, setting the same values again. Bold text is wider, so
// the label is resized to keep it from being cut off.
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
            // The label still gets the release when the mouse was dragged off it, so the position
            // is checked: letting go outside cancels the click.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                ui->lb_copyright->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                behaviour_.lb_copyrightClick();
            break;
        default: break;
        }
    }
    // The label's events are observed, not consumed, so it goes on handling them itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace somvara
