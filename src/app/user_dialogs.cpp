#include "app/user_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace somvara {

void QtUserDialogs::ShowMessage(QWidget* parent, MessageKind kind, const QString& text,
                                const QString& detail)
{
    const bool error = kind == MessageKind::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                    error ? QStringLiteral("Klaida") : QStringLiteral("Informacija"), text,
                    QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

std::optional<QString> QtUserDialogs::ChooseOpenFile(QWidget* parent, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, {}, {}, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

int QtUserDialogs::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

bool QtDesktopShell::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace somvara
