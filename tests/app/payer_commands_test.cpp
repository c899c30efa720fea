/*
 * Clicks the window's New and Edit buttons, answers the payer dialog from code and checks what is
 * left in asmenys.txt, the combo box, the stored index and the recorded messages. Each test builds
 * its own Program, so no files or answers carry over from one test to the next. The order matters:
 * files are written first, then Start opens the window on them, then answerDialog is set, and the
 * click comes after that. The checks rely on the dialog having been answered by the time the click
 * returns.
 */
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringEncoder>

#include "program_fixture.h"

using somvara::MessageKind;
using somvara::testing::Program;

namespace {

// Sends the characters as event text with Key_unknown, so letters such as Ą or Ž, which have no
// key constant to look up here, reach the field like the plain ones.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// answers the payer dialog: replaces what the fields hold, then confirms
std::function<void(QDialog&)> Enter(const QString& name, const QString& code)
{
    // Captures by value, because the returned function runs later, during the button click, when
    // the caller's temporary strings are gone.
    return [=](QDialog& dialog) {
        auto* nameEdit = dialog.findChild<QLineEdit*>("ed_pav");
        auto* codeEdit = dialog.findChild<QLineEdit*>("ed_im_kodas");
        // The edit dialog opens filled in, so without clearing, typing would add to the old text
        // or land inside it.
        nameEdit->clear();
        codeEdit->clear();
        Type(nameEdit, name);
        Type(codeEdit, code);
        // A disabled button ignores the click, so this confirms only if the typed values have
        // enabled OK.
        QTest::mouseClick(dialog.findChild<QPushButton*>("btn_ok"), Qt::LeftButton);
    };
}

std::function<void(QDialog&)> ConfirmAsShown()
{
    // Leaves the fields alone, so what gets stored is exactly what the dialog was filled with.
    return [](QDialog& dialog) { QTest::mouseClick(dialog.findChild<QPushButton*>("btn_ok"), Qt::LeftButton); };
}

// Gives the exact bytes of a text in an encoding, both for the file a test starts from and for the
// one it expects. The byte order marks are added by hand because QStringEncoder writes none unless
// asked to.
QByteArray Encoded(const QString& text, const char* encoding)
{
    // Wrapped so that == compares the characters and not two pointers.
    const QByteArray name(encoding);
    if (name == "UTF-16LE")
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    if (name == "UTF-16BE")
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    if (name == "UTF-8 BOM")
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // Plain UTF-8 and windows-1257 end up here. The latter depends on the codecs Qt was built
    // with.
    return QStringEncoder(encoding).encode(text);
}

}  // namespace

// QTest runs a slot once for each row of the slot with the same name plus _data, and QFETCH reads
// the columns by name, so names and types must agree between the two.
class PayerCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // payers sort in the user's language: Š comes between S and T
        QLocale::setDefault(QLocale(QLocale::Lithuanian, QLocale::Lithuania));
    }

    void addingFirstPayerCreatesFile()
    {
        Program program;
        program.Start();
        // With no payer file there is nothing to edit, so the button must start disabled and
        // become enabled once the first payer is stored.
        QVERIFY(!program.Button("btn_koreguoti")->isEnabled());
        program.dialogs.answerDialog = Enter("UAB Alfa", "123");
        QTest::mouseClick(program.Button("btn_new"), Qt::LeftButton);
        QCOMPARE(program.ReadFile("asmenys.txt"), QByteArray("UAB Alfa;123\r\n"));
        QVERIFY(program.Button("btn_koreguoti")->isEnabled());
        QCOMPARE(program.Combo("cb_asmuo")->currentText(), QStringLiteral("UAB Alfa"));
        // The "-" stands for no code at all, which keeps that case apart from an empty code.
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), QStringLiteral("123"));
        QCOMPARE(program.StoredPayer(), QStringLiteral("0"));
    }

    // a code that is neither a company's nor a sound personal code is stored only once the user says so
    void oddCodeIsStoredOnlyAfterAQuestion_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("asked");
        QTest::newRow("company code") << "123456789" << false;
        // The check digit comes from weights 1 to 9 and then 1: 3·1 + 8·2 + 1·5 + 1·7 = 31, and 31
        // mod 11 is 9, the last digit. The row with a final 0 therefore fails.
        QTest::newRow("sound personal code") << "38001010009" << false;
        QTest::newRow("one digit") << "5" << true;
        QTest::newRow("personal code with a wrong check digit") << "38001010000" << true;
        // Has the right length, but the digits in the month's place read 65.
        QTest::newRow("eleven digits of no personal code") << "98765432101" << true;
    }
    void oddCodeIsStoredOnlyAfterAQuestion()
    {
        QFETCH(QString, code);
        QFETCH(bool, asked);
        // Each row runs with the question refused and accepted. For codes that raise no question,
        // both runs must end the same way.
        for (const bool store : {false, true}) {
            Program program;
            program.Start();
            program.dialogs.storeOddCodes = store;
            int shown = 0;
            // the dialog comes back after a refused question; the second time it is cancelled
            program.dialogs.answerDialog = [&, code](QDialog& dialog) {
                ++shown;
                if (shown == 1) {
                    Enter("UAB Alfa", code)(dialog);
                } else {
                    // A refused question must bring the dialog back with the typed code still in
                    // it. Cancelling is the way out, since confirming the same code would only
                    // raise the question again.
                    QCOMPARE(dialog.findChild<QLineEdit*>("ed_im_kodas")->text(), code);
                    QTest::mouseClick(dialog.findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
                }
            };
            QTest::mouseClick(program.Button("btn_new"), Qt::LeftButton);
            // Must come before the text check below, which reads element 0.
            QCOMPARE(program.dialogs.codeQuestions.size(), std::size_t(asked ? 1 : 0));
            if (asked)
                QVERIFY2(
                    program.dialogs.codeQuestions[0].text.startsWith(
                        QStringLiteral("Kodas „%1“ nėra nei įmonės kodas (9 skaitmenys), nei asmens kodas").arg(code)),
                    qPrintable(program.dialogs.codeQuestions[0].text));
            // For "5" refused, stored is false: the dialog was shown twice and no file exists,
            // which ReadFile returns as empty bytes. For "5" accepted, or "123456789" with either
            // answer, it was shown once and the line is written.
            const bool stored = !asked || store;
            QCOMPARE(shown, stored ? 1 : 2);
            QCOMPARE(program.ReadFile("asmenys.txt"), stored ? ("UAB Alfa;" + code + "\r\n").toUtf8() : QByteArray());
        }
    }

    void addingKeepsEncodingAndSelectsNewPayer_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("selected");
        // The Š and Ž already in the file have different bytes in each encoding, so a file written
        // back in the wrong one cannot match.
        const QList<QByteArray> encodings{"UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "windows-1257"};
        for (const QByteArray& encoding : encodings) {
            QTest::addRow("%s, sorts first", encoding.constData()) << encoding << "Ąžuolas"
                                                                   << "1" << 0;
            QTest::addRow("%s, sorts between", encoding.constData()) << encoding << "TŪB Rasa"
                                                                     << "7" << 1;
        }
    }
    void addingKeepsEncodingAndSelectsNewPayer()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, selected);
        Program program;
        program.WriteFile("asmenys.txt", Encoded(QStringLiteral("Šilas;2\r\nŽalgiris;3\r\n"), encoding));
        program.Start();
        program.dialogs.answerDialog = Enter(name, code);
        QTest::mouseClick(program.Button("btn_new"), Qt::LeftButton);

        QStringList lines{QStringLiteral("Šilas;2"), QStringLiteral("Žalgiris;3")};
        // Builds the expected file by inserting at the sorted place: "TŪB Rasa;7" at 1 lands
        // between Šilas and Žalgiris. Comparing whole files also shows that the old lines survive
        // and that a byte order mark stays single.
        lines.insert(selected, name + u';' + code);
        QCOMPARE(program.ReadFile("asmenys.txt"), Encoded(lines.join("\r\n") + "\r\n", encoding));
        QCOMPARE(program.Combo("cb_asmuo")->currentIndex(), selected);
        QCOMPARE(program.Combo("cb_asmuo")->currentText(), name);
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), code);
        // The stored value is the row in the sorted list, not the order of adding, so it must be
        // the new payer's row.
        QCOMPARE(program.StoredPayer(), QString::number(selected));
        QVERIFY(program.dialogs.messages.empty());
    }

    void editing_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("name");  // empty: confirm the dialog as filled in
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("selected");
        // The index counts from zero, so asmuo=1 selects B.
        QTest::newRow("second confirmed unchanged") << QByteArray("[NUSTATYMAI]\nasmuo=1\n") << ""
                                                    << "" << QByteArray("A;1\r\nB;2\r\nC;3\r\n") << 1;
        // Renaming B to D moves the line behind C, and the selection and the stored index must
        // follow it from 1 to 2.
        QTest::newRow("renamed to sort last") << QByteArray("[NUSTATYMAI]\nasmuo=1\n") << "D"
                                              << "22" << QByteArray("A;1\r\nC;3\r\nD;22\r\n") << 2;
    }
    void editing()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QByteArray, written);
        QFETCH(int, selected);
        Program program;
        program.WriteFile("_nustatymai.ini", settings);
        program.WriteFile("asmenys.txt", "A;1\r\nB;2\r\nC;3\r\n");
        program.Start();
        // Filled while the dialog is open, before it is answered, and compared after the click.
        QString shownName;
        QString shownCode;
        program.dialogs.answerDialog = [&](QDialog& dialog) {
            shownName = dialog.findChild<QLineEdit*>("ed_pav")->text();
            shownCode = dialog.findChild<QLineEdit*>("ed_im_kodas")->text();
            (name.isEmpty() ? ConfirmAsShown() : Enter(name, code))(dialog);
        };
        QTest::mouseClick(program.Button("btn_koreguoti"), Qt::LeftButton);
        QCOMPARE(shownName, QStringLiteral("B"));
        QCOMPARE(shownCode, QStringLiteral("2"));
        QCOMPARE(program.ReadFile("asmenys.txt"), written);
        QCOMPARE(program.Combo("cb_asmuo")->currentIndex(), selected);
        QCOMPARE(program.StoredPayer(), QString::number(selected));
    }

    void editingPayerWithoutCodeOpensEmptyCode()
    {
        Program program;
        // The line has no separator at all, which must load as a payer without a code.
        program.WriteFile("asmenys.txt", "A\r\n");
        program.Start();
        // Starts as true so that the test fails if the dialog never appears.
        bool okEnabled = true;
        program.dialogs.answerDialog = [&](QDialog& dialog) {
            okEnabled = dialog.findChild<QPushButton*>("btn_ok")->isEnabled();
            Enter("A", "5")(dialog);
        };
        QTest::mouseClick(program.Button("btn_koreguoti"), Qt::LeftButton);
        QVERIFY(!okEnabled);
        QCOMPARE(program.ReadFile("asmenys.txt"), QByteArray("A;5\r\n"));
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), QStringLiteral("5"));
    }

    void cancelledDialogChangesNothing()
    {
        Program program;
        // Unsorted and with bare line feeds, so a needless rewrite would show up as sorted lines
        // or CRLF endings.
        program.WriteFile("asmenys.txt", "B;2\nA;1\n");
        program.Start();
        program.dialogs.answerDialog = [](QDialog& dialog) {
            Type(dialog.findChild<QLineEdit*>("ed_pav"), "Z");
            QTest::mouseClick(dialog.findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
        };
        QTest::mouseClick(program.Button("btn_new"), Qt::LeftButton);
        QTest::mouseClick(program.Button("btn_koreguoti"), Qt::LeftButton);
        QCOMPARE(program.ReadFile("asmenys.txt"), QByteArray("B;2\nA;1\n"));
        // No settings file existed at the start, so its absence shows that cancelling stored no
        // selection either.
        QVERIFY(!QFile::exists(program.Path("_nustatymai.ini")));
    }

    // the file changes while the edit dialog is open: another program or another copy
    void editingFromStaleListChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("changed");
        // True where the edit goes through despite the change. In the other rows the written bytes
        // equal the changed ones: the edit is dropped and the file stays as the other program left
        // it.
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("code");  // "-": none held
        // B has moved from row 1 to row 2, and the selection must follow the payer, not the old
        // row number.
        QTest::newRow("line inserted before") << QByteArray("A;1\r\nAa;5\r\nB;2\r\nC;3\r\n") << false
                                              << QByteArray("A;1\r\nAa;5\r\nB;2\r\nC;3\r\n") << 2 << "2";
        // The payer is gone, so no row is selected, yet the window still holds its code "2". A
        // changed code counts the same way, as B;7 is not the payer that was being edited.
        QTest::newRow("edited line deleted")
            << QByteArray("A;1\r\nC;3\r\n") << false << QByteArray("A;1\r\nC;3\r\n") << -1 << "2";
        QTest::newRow("reordered") << QByteArray("B;2\r\nC;3\r\nA;1\r\n") << false
                                   << QByteArray("B;2\r\nC;3\r\nA;1\r\n") << 0 << "2";
        QTest::newRow("code changed") << QByteArray("A;1\r\nB;7\r\nC;3\r\n") << false
                                      << QByteArray("A;1\r\nB;7\r\nC;3\r\n") << -1 << "2";
        // What counts is the payers, not the bytes: only line ends differ, so the edit is stored
        // and the whole file comes out with CRLF.
        QTest::newRow("same payers, other line ends")
            << QByteArray("A;1\nB;2\nC;3") << true << QByteArray("A;1\r\nBe;22\r\nC;3\r\n") << 1 << "22";
    }
    void editingFromStaleListChangesNothing()
    {
        QFETCH(QByteArray, changed);
        QFETCH(bool, replaced);
        QFETCH(QByteArray, written);
        QFETCH(int, selected);
        QFETCH(QString, code);
        Program program;
        program.WriteFile("_nustatymai.ini", "[NUSTATYMAI]\nasmuo=1\n");
        program.WriteFile("asmenys.txt", "A;1\r\nB;2\r\nC;3\r\n");
        program.Start();
        program.dialogs.answerDialog = [&](QDialog& dialog) {
            // Written before confirming, so the list the window read at the start is already out
            // of date when the edit is stored.
            program.WriteFile("asmenys.txt", changed);
            Enter("Be", "22")(dialog);
        };
        QTest::mouseClick(program.Button("btn_koreguoti"), Qt::LeftButton);
        QCOMPARE(program.ReadFile("asmenys.txt"), written);
        QCOMPARE(program.dialogs.messages.size(), std::size_t(replaced ? 0 : 1));
        if (!replaced) {
            QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Information);
            QCOMPARE(program.dialogs.messages[0].text,
                     QStringLiteral("Mokėtojų sąrašas pasikeitė. Sąrašas atnaujintas – pakartokite veiksmą."));
        }
        // the list shows the file as it is now
        const QStringList lines = QString::fromUtf8(written).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        QCOMPARE(program.Combo("cb_asmuo")->count(), lines.size());
        QCOMPARE(program.Combo("cb_asmuo")->currentIndex(), selected);
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), code);
        // Without a selected payer there is nothing to edit, so index -1 must disable the button.
        QCOMPARE(program.Button("btn_koreguoti")->isEnabled(), selected >= 0);
    }

    // the list was read while the file was sound and is unreadable by the time of the command; which
    // failures are reported, and that nothing is lost, the behaviour's tests show
    void payerFileFailureReachesTheMessageBox()
    {
        Program program;
        program.WriteFile("asmenys.txt", "A;1\r\n");
        program.Start();
        // The file has to go first, because mkdir fails while something of that name exists.
        QVERIFY(QFile::remove(program.Path("asmenys.txt")));
        QVERIFY(QDir(program.folder.path()).mkdir("asmenys.txt"));  // not readable as a file
        program.dialogs.answerDialog = Enter("UAB Alfa", "1");
        QTest::mouseClick(program.Button("btn_new"), Qt::LeftButton);
        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Error);
        QVERIFY2(program.dialogs.messages[0].text.contains(program.Path("asmenys.txt")),
                 qPrintable(program.dialogs.messages[0].text));
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp and not in
// a header.
QTEST_MAIN(PayerCommandsTest)
#include "payer_commands_test.moc"
