// Renders the windows to PNG files, for looking at the layout: the main window, the payer
// dialog, and what a command shows: the check's warning box, the status line after it, the
// message when no program opens the declaration, the file dialog, and the warning over the window
// when its folder cannot be written, in Lithuanian.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/qt_translation.h"
#include "fakes.h"
#include "fixture_workbook.h"

namespace {

bool Save(QWidget& widget, const QString& path)
{
    widget.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool saved = widget.grab().save(path);
    if (saved)
        qInfo("%s", qPrintable(path));
    return saved;
}

somvara::Message AsMessage(const somvara::testing::ShownMessage& shown)
{
    return {shown.kind, shown.text, shown.detail, shown.details, shown.action};
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    somvara::InstallLithuanianQtTexts(app);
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
    // two lines with wrong check digits, one sound, one summed into it
    const QString workbook = folder.filePath("GPM312 2024 metai.xlsx");
    using somvara::testing::PaymentLine;
    if (!somvara::testing::WriteWorkbook(workbook.toStdString(),
                                         {PaymentLine("Jonas Jonaitis", "38001010000", 1200.5, "1"),
                                          PaymentLine("Ona Onaitienė", "48505050007", 300.25, "13"),
                                          PaymentLine("Rasa Rasaitė", "49001010000", 80, "1"),
                                          PaymentLine("Ona Onaitienė", "48505050007", 99.75, "13")}))
        return 1;

    somvara::testing::FakeDialogs dialogs;
    somvara::testing::FakeShell shell;
    dialogs.AnswerFile(workbook);
    somvara::Tfrm_export_xml window(somvara::ToPath(folder.path()), dialogs, shell);
    window.findChild<QPushButton*>("btn_open")->click();
    bool saved = Save(window, out + "/main_window.png");

    dialogs.answerDialog = [&](QDialog& dialog) { saved = Save(dialog, out + "/payer_dialog.png") && saved; };
    window.findChild<QPushButton*>("btn_koreguoti")->click();

    // the result window shows over the window while the status line says where the file went
    bool resultShown = false;
    dialogs.answerDialog = [&](QDialog& dialog) {
        if (dialog.objectName() != "frm_result")
            return;
        resultShown = true;
        saved = Save(window, out + "/status_under_result.png") && saved;
        saved = Save(dialog, out + "/result_window.png") && saved;
    };
    shell.succeeds = false;
    window.findChild<QPushButton*>("btn_gpm312")->click();
    saved = Save(window, out + "/status_after_command.png") && saved;
    if (!resultShown || dialogs.messages.empty())
        return 1;
    const auto notOpened = somvara::MakeMessageBox(&window, AsMessage(dialogs.messages.back()));
    saved = Save(*notOpened, out + "/not_opened.png") && saved;

    const auto fileDialog =
        somvara::MakeOpenFileDialog(&window, {QStringLiteral("Pasirinkite užpildytą GPM312 šabloną"), folder.path(),
                                              QStringLiteral("XLS, XLSX, ODS (*.xls *.xlsx *.ods)")});
    fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    fileDialog->resize(900, 480);
    saved = Save(*fileDialog, out + "/file_dialog.png") && saved;

    // a folder that cannot be written: the warning over the window just shown, as the screen has it,
    // alone on the screen
    fileDialog->hide();
    notOpened->hide();
    window.hide();
    QFile blocker(folder.filePath("failas"));
    if (!blocker.open(QIODevice::WriteOnly))
        return 1;
    blocker.close();
    somvara::testing::FakeDialogs readOnlyDialogs;
    somvara::Tfrm_export_xml readOnly(somvara::ToPath(folder.filePath("failas/Somvara")), readOnlyDialogs, shell);
    readOnly.move(readOnly.screen()->availableGeometry().center() - readOnly.rect().center());
    bool warned = false;
    readOnlyDialogs.whileWarning = [&] {
        const auto box = somvara::MakeMessageBox(&readOnly, AsMessage(readOnlyDialogs.warnings.back()));
        box->show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QString path = out + "/read_only_warning.png";
        warned = readOnly.screen()->grabWindow(0).save(path);
        if (warned)
            qInfo("%s", qPrintable(path));
    };
    readOnly.show();
    for (int i = 0; i < 10 && !warned; ++i)
        QApplication::processEvents();
    return saved && warned ? 0 : 1;
}
