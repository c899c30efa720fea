// Renders the main window and the payer dialog to PNG files, for looking at the layout.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main_window.h"
#include "app/paths.h"
#include "fakes.h"

namespace {

bool Save(QWidget& widget, const QString& path)
{
    widget.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return widget.grab().save(path);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        qCritical("usage: somvara_screenshot DIR");
        return 2;
    }
    const QString out = arguments.at(1);
    QDir().mkpath(out);

    QTemporaryDir folder;
    QFile payers(folder.filePath("asmenys.txt"));
    if (!payers.open(QIODevice::WriteOnly))
        return 1;
    payers.write(QStringLiteral("UAB „Ąžuolynas“;123456789\r\nŽemaitijos ūkis;302111222\r\n").toUtf8());
    payers.close();

    somvara::testing::FakeDialogs dialogs;
    somvara::testing::FakeShell shell;
    dialogs.AnswerFile(folder.filePath("GPM312 2024 metai.xlsx"));
    somvara::Tfrm_export_xml window(somvara::ToPath(folder.path()), dialogs, shell);
    window.findChild<QPushButton*>("btn_open")->click();
    bool saved = Save(window, out + "/main_window.png");

    dialogs.answerDialog = [&](QDialog& dialog) { saved = Save(dialog, out + "/payer_dialog.png") && saved; };
    window.findChild<QPushButton*>("btn_koreguoti")->click();
    if (!saved)
        return 1;
    qInfo("%s/main_window.png\n%s/payer_dialog.png", qPrintable(out), qPrintable(out));
    return 0;
}
