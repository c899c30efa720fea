/*
 * Checks that the button and label texts supplied by Qt appear in Lithuanian once the translation
 * is installed. The installation happens once, before the other tests, and they all depend on it.
 * The boxes and dialogs are built but never shown, and their texts are read directly.
 */
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/qt_translation.h"
#include "app/user_dialogs.h"

namespace {

// Button texts can carry & as a shortcut mark, which is not part of the wording compared.
QString WithoutMnemonic(QString text) { return text.remove(u'&'); }

}  // namespace

class QtTranslationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this fails, QTest skips the remaining tests.
    void initTestCase() { QVERIFY2(somvara::InstallLithuanianQtTexts(*qApp), "qt_lt.qm is not installed"); }

    void messageBoxButtonsAreLithuanian_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QMessageBox::Ok) << "Gerai";
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Atšaukti";
        QTest::newRow("Yes") << int(QMessageBox::Yes) << "Taip";
        QTest::newRow("No") << int(QMessageBox::No) << "Ne";
    }
    void messageBoxButtonsAreLithuanian()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // Holds all four buttons in every run, and the row picks the one to compare.
        QMessageBox box(QMessageBox::Warning, "", "",
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(WithoutMnemonic(box.button(QMessageBox::StandardButton(button))->text()), text);
    }

    void warningBoxOffersItsDetailsInLithuanian()
    {
        somvara::Message message;
        message.kind = somvara::MessageKind::Warning;
        message.text = "Tikrinant darbaknygę rasta įspėjimų: 1.";
        // Having details is what brings the second button, "Išsamiau…".
        message.details = "GPM312 L!C6: klaida";
        const auto box = somvara::MakeMessageBox(nullptr, message);
        QStringList texts;
        for (QAbstractButton* button : box->buttons())
            texts.append(WithoutMnemonic(button->text()));
        // Button order differs between platforms, so the texts are sorted before comparing.
        texts.sort();
        QCOMPARE(texts, (QStringList{"Gerai", "Išsamiau…"}));
    }

    void fileDialogIsLithuanian()
    {
        const auto dialog = somvara::MakeOpenFileDialog(
            nullptr, {"Pasirinkite užpildytą GPM312 šabloną", QDir::tempPath(), "XLS, XLSX (*.xls *.xlsx)"});
        // A native dialog takes its labels from the system, not from Qt's translation.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pasirinkite užpildytą GPM312 šabloną"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Atšaukti"));
        QCOMPARE(WithoutMnemonic(dialog->labelText(QFileDialog::Accept)), QStringLiteral("Atverti"));
        QCOMPARE(WithoutMnemonic(dialog->labelText(QFileDialog::FileType)), QStringLiteral("Failų tipas:"));
    }
};

// Also creates the QApplication that initTestCase reaches through qApp.
QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
