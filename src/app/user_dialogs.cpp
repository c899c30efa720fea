/*
 * Carries out the window's questions with Qt's message box and file dialog, and opens files and
 * addresses through the desktop. Two functions build the boxes without running them; QtUserDialogs
 * runs them and turns the outcome into a plain answer. QtDesktopShell starts xdg-open itself for
 * local files, so that it can judge success by the exit status, and leaves other addresses to Qt.
 */
#include "app/user_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace somvara {

namespace {

constexpr int kWideBoxWidth = 560;

// Information leaves the switch by break to the common return. With no default label, a compiler
// can warn when a new kind is not handled.
QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: break;
    }
    return QMessageBox::Information;
}

QString TitleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Klaida");
    case MessageKind::Warning: return QStringLiteral("Įspėjimas");
    case MessageKind::Information: break;
    }
    return QStringLiteral("Informacija");
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message)
{
    auto box = std::make_unique<QMessageBox>(IconOf(message.kind), TitleOf(message.kind), message.text, QMessageBox::Ok,
                                             parent);
    box->setInformativeText(message.detail);
    box->setDetailedText(message.details);
    if (!message.details.isEmpty()) {
        // a finding per line reads badly wrapped in the narrow box Qt makes
        auto* layout = qobject_cast<QGridLayout*>(box->layout());
        // The zero-high spacer takes a new last row across all columns, which holds the box at
        // least 560 pixels wide. If the box's layout is not a grid, the box just keeps Qt's width.
        if (layout)
            layout->addItem(new QSpacerItem(kWideBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                            layout->rowCount(), 0, 1, layout->columnCount());
    }
    // Show recognises this button by its ActionRole, so the role must stay the same in both
    // places.
    if (!message.action.isEmpty())
        box->addButton(message.action, QMessageBox::ActionRole);
    // Enter then answers OK and does not start the action.
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const FileQuestion& question)
{
    auto dialog = std::make_unique<QFileDialog>(parent, question.title, question.startFolder, question.filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

bool QtUserDialogs::Show(QWidget* parent, const Message& message)
{
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, message);
    box->exec();
    // clickedButton() is null when the box ended without a button; that counts as not choosing the
    // action.
    return box->clickedButton() != nullptr && box->buttonRole(box->clickedButton()) == QMessageBox::ActionRole;
}

std::optional<QString> QtUserDialogs::ChooseOpenFile(QWidget* parent, const FileQuestion& question)
{
    const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(parent, question);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

int QtUserDialogs::RunModal(QDialog& dialog) { return dialog.exec(); }

bool QtDesktopShell::Open(const QUrl& url)
{
    // Qt's opener only tells whether xdg-open started; its exit status tells whether a
    // program took the file ("no method available" exits with 3)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!url.isLocalFile() || opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // On the heap because it may outlast this call: destroying a QProcess kills the program it
    // runs.
    auto* process = new QProcess;
    // The path goes as one argument with no command shell between, so spaces in it need no
    // quoting.
    process->start(opener, {url.toLocalFile()});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    // some openers wait for the viewer they started: still running, it took the file
    constexpr int kOpenerWaitMs = 4000;
    // The wait blocks the caller for up to 4 seconds. After that the process object stays alive
    // and deletes itself when the opener ends.
    if (!process->waitForFinished(kOpenerWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    // The exit code means something just after a normal exit, so a crashed opener is ruled out
    // first.
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

}  // namespace somvara
