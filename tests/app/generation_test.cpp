/*
 * Drives the program's window through the commands that write a declaration, with faked dialogs
 * and a faked desktop shell, and checks the files, the messages, what was opened and the state
 * left behind. A test usually writes its inputs into the program's folder, starts the window with
 * a payer, chooses a workbook through a queued file answer and clicks btn_gpm312 or btn_papildyti.
 * Two tests also run the command-line tool on the same inputs and compare the declarations byte
 * for byte. ExpectIdle checks that a command, whether it wrote or failed, leaves the window ready
 * for the next one.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "fixture_workbook.h"
#include "program_fixture.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

using somvara::MessageKind;
using somvara::testing::PaymentLine;
using somvara::testing::Program;
using somvara::testing::SheetLine;

namespace {

const QString kCli = QStringLiteral(SOMVARA_PROGRAM_DIR "/somvara-cli");
// Relative to the folder of the program under test, so it is used through program.Path or a QDir
// of that folder.
const QString kDeclaration = QStringLiteral("formos/GPM312.ffdata");

// payment lines of which two merge, and one annex U line
std::vector<SheetLine> PaymentLines()
{
    // The first and the third line agree in name, identifier and code, so they become one row of
    // 1200.5 + 99.5 = 1300. Three lines thus give the two rows the tests expect. The second name
    // has an ampersand and quotes, which have to be escaped in XML.
    return {PaymentLine("Jonas Jonaitis", "38001010000", 1200.5, "1"),
            PaymentLine("ona & \"Ona\"", "48505050000", 300.25, "13"),
            PaymentLine("Jonas Jonaitis", "38001010000", 99.5, "1")};
}

std::vector<SheetLine> AnnexLines()
{
    // The annex sheet is laid out differently from the payment sheet (its number stands in column
    // 13, not 8), so PaymentLine cannot build this line.
    return {{{2, std::string("Petras")},
             {3, std::string("Vilnius")},
             {7, std::string("39912310000")},
             {13, 50.0},
             {14, std::string("5")}}};
}

// the command-line tool's declaration for the same inputs
QByteArray CliDeclaration(const QStringList& arguments)
{
    // An empty result stands for a failure: the tool did not start, ran for over 60 seconds, ended
    // with an error or left no readable file. Callers check for it before they compare. The file
    // is read before the return, as the temporary folder is removed together with `out`.
    QTemporaryDir out;
    QProcess cli;
    cli.start(kCli, QStringList{"generate"} + arguments + QStringList{"-o", out.filePath("cli.ffdata")});
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
        qWarning() << cli.readAllStandardError();
        return {};
    }
    QFile file(out.filePath("cli.ffdata"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// a workbook whose one sheet has a payment line
std::string OneSheetBook(const std::string& sheet)
{
    // Only B6 and H6 are filled, which is enough for one payment line.
    somvara::test::Parts parts = somvara::test::MinimalParts(
        "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>Jonas</t></is></c><c r=\"H6\"><v>5</v></c></row>");
    // The 8 is the length of "GPM312 L", the sheet name in the minimal workbook. That name has to
    // be present, since replace throws when find gives npos. `sheet` goes into the XML as it is,
    // so it must not hold characters that need escaping.
    for (auto& [name, content] : parts)
        if (name == "xl/workbook.xml")
            content.replace(content.find("GPM312 L"), 8, sheet);
    return somvara::test::MakeZip(parts);
}

// every command needs a payer: one is chosen unless the test's own list is there
void StartWithPayer(Program& program)
{
    // The list has to exist before the window starts. A test that needs its own payers must
    // therefore write asmenys.txt before calling this function.
    if (!QFile::exists(program.Path("asmenys.txt")))
        program.WriteFile("asmenys.txt", "UAB Alfa;123456789\r\n");
    program.Start();
}

// The answer is queued before the click because the file dialog is answered inside it; with an
// empty queue the dialog would count as cancelled.
void ChooseWorkbook(Program& program, const QString& path)
{
    program.dialogs.AnswerFile(path);
    QTest::mouseClick(program.Button("btn_open"), Qt::LeftButton);
}

// the status line of a command that wrote the declaration
QString WrittenStatus(const Program& program, int paymentRows, int annexRows)
{
    // The counts are those of the declaration's rows after summing, not of the workbook's lines.
    return QStringLiteral("Deklaracija įrašyta: %1 (L eilučių: %2, U eilučių: %3)")
        .arg(program.Path(kDeclaration))
        .arg(paymentRows)
        .arg(annexRows);
}

// `status`: the line left shown, empty after a command that wrote nothing
void ExpectIdle(const Program& program, bool workbookChosen, const QString& status = {})
{
    // A failing check here returns only from this function: the failure is recorded, but the
    // calling test runs on.
    QCOMPARE(program.Text("lb_action"), status);
    QCOMPARE(program.Find<QProgressBar>("ProgressBar1")->value(), 0);
    // Override cursors stack in Qt, so this also catches a command that set the wait cursor more
    // often than it restored it.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    for (const char* name : {"btn_open", "btn_formos", "btn_close"})
        QVERIFY2(program.Button(name)->isEnabled(), name);
    // These two commands need a workbook, so their buttons follow whether one is chosen; the three
    // above stay enabled either way.
    QCOMPARE(program.Button("btn_gpm312")->isEnabled(), workbookChosen);
    QCOMPARE(program.Button("btn_papildyti")->isEnabled(), workbookChosen);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot with the same name and the ending _data runs
// first and fills a table, and the test is then run once for each of its rows.
class GenerationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDeclarationMatchesCommandLine_data()
    {
        QTest::addColumn<QString>("example");  // empty: a workbook made here
        QTest::addColumn<int>("paymentRows");
        QTest::addColumn<int>("annexRows");
        // Three payment lines of which two are summed give 2 rows, and the annex line gives 1.
        QTest::newRow("small workbook") << "" << 2 << 1;
        QTest::newRow("bundled example") << QStringLiteral(SOMVARA_PROGRAM_DIR "/examples/pavyzdys.xlsx") << 13 << 3;
        // The same example in another format has to give the same counts as the .xlsx above.
        QTest::newRow("example saved as .ods")
            << QStringLiteral(SOMVARA_TEST_DATA_DIR "/workbook/data/pavyzdys.ods") << 13 << 3;
    }
    void newDeclarationMatchesCommandLine()
    {
        QFETCH(QString, example);
        QFETCH(int, paymentRows);
        QFETCH(int, annexRows);
        Program program;
        // Written before StartWithPayer, which leaves an existing list alone. The quotes and the
        // ampersand have to come through escaping the same way in the window and in the
        // command-line tool, which gets this name as an argument below.
        program.WriteFile("asmenys.txt", "UAB \"Alfa\" & Co;123456789\r\n");
        QString workbook = example;
        if (workbook.isEmpty()) {
            workbook = program.Path("mokejimai.xlsx");
            QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines(), AnnexLines()));
        }
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);

        QString statusWhenOpened;
        bool barFullWhenOpened = false;
        // The hook runs inside the click, when the shell is asked to open the declaration. The
        // full bar has to be caught at this moment, because ExpectIdle finds it back at 0 once the
        // command is over.
        program.shell.whileOpening = [&] {
            statusWhenOpened = program.Text("lb_action");
            const auto* bar = program.Find<QProgressBar>("ProgressBar1");
            barFullWhenOpened = bar->value() == bar->maximum();
        };
        // The click returns only after the whole command has run, so the checks can follow without
        // waiting.
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(0));
        QCOMPARE(program.shell.opened.size(), std::size_t(1));
        QCOMPARE(program.shell.opened[0], QUrl::fromLocalFile(program.Path(kDeclaration)));
        // a full bar stays shown until the command ends
        QVERIFY(barFullWhenOpened);
        // where it went shows before the viewer opens and stays after the command
        QCOMPARE(statusWhenOpened, WrittenStatus(program, paymentRows, annexRows));
        ExpectIdle(program, true, WrittenStatus(program, paymentRows, annexRows));

        // The year is taken from the window, as the test does not set one and both declarations
        // have to carry the same.
        const QByteArray expected = CliDeclaration({workbook, "--payer-name", "UAB \"Alfa\" & Co", "--payer-code",
                                                    "123456789", "--year", program.Combo("dt_metai")->currentText()});
        QVERIFY(!expected.isEmpty());
        QCOMPARE(program.ReadFile(kDeclaration), expected);

        // a second run gives the same declaration: the lists are emptied first
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        QCOMPARE(program.ReadFile(kDeclaration), expected);
    }

    void unopenedDeclarationNamesItsPlace_data()
    {
        // Whether the user takes the button that the error message offers.
        QTest::addColumn<bool>("openFolder");
        QTest::newRow("OK") << false;
        QTest::newRow("folder opened") << true;
    }
    void unopenedDeclarationNamesItsPlace()
    {
        QFETCH(bool, openFolder);
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        // Applies to each request to the shell, so the folder fails to open as well as the
        // declaration.
        program.shell.succeeds = false;
        // Makes the faked message box answer yes when a message has an action button, here the one
        // that opens the folder.
        program.dialogs.chooseAction = openFolder;
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        // a folder the shell cannot open either is said too
        QCOMPARE(program.dialogs.messages.size(), std::size_t(openFolder ? 2 : 1));
        if (openFolder)
            QCOMPARE(program.dialogs.messages[1].text,
                     "Neįmanoma atidaryti aplanko " + QDir::toNativeSeparators(program.Path("formos")));
        QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(program.dialogs.messages[0].text,
                 QStringLiteral("Neįmanoma atidaryti failo GPM312.ffdata. Patikrinkite ar įdiegta ABBYY "
                                "FormFiller programa.\n") +
                     program.Path(kDeclaration));
        QCOMPARE(program.dialogs.messages[0].action, QStringLiteral("Atidaryti aplanką"));
        // The file is written before the attempt to open it, and a missing viewer does not undo
        // that.
        QVERIFY(QFileInfo(program.Path(kDeclaration)).size() > 0);
        QList<QUrl> expectedOpened{QUrl::fromLocalFile(program.Path(kDeclaration))};
        if (openFolder)
            expectedOpened.append(QUrl::fromLocalFile(program.Path("formos") + '/'));
        // The order counts too: first the declaration, then the folder if it was asked for.
        QCOMPARE(QList<QUrl>(program.shell.opened.begin(), program.shell.opened.end()), expectedOpened);
        // The status still reports a written declaration, since only the opening failed. The
        // workbook has no annex lines, hence the 0.
        ExpectIdle(program, true, WrittenStatus(program, 2, 0));
    }

    void resultWindowShowsBetweenWritingAndOpening_data()
    {
        QTest::addColumn<QString>("firstCode");  // of the first of two payment lines
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QString>("warning");  // the start of the one warning; empty: none
        QTest::newRow("sound lines") << "38001010009"
                                     << "Ona"
                                     << "";
        QTest::newRow("summed lines are only noted") << "38001010009"
                                                     << "Jonas"
                                                     << "";
        // The first ten digits weighted by 1 to 9 and 1 again sum to 3*1 + 8*2 + 1*5 + 1*7 = 31,
        // and 31 modulo 11 is 9. The code ending in 9 is therefore sound and the one ending in 0
        // is not. The first line stands in row 6 with its identifier in column 3, which is the C6
        // of the warning.
        QTest::newRow("wrong check digit") << "38001010000"
                                           << "Ona"
                                           << "GPM312 L!C6: ";
    }
    void resultWindowShowsBetweenWritingAndOpening()
    {
        QFETCH(QString, firstCode);
        QFETCH(QString, secondName);
        QFETCH(QString, warning);
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        // With the same name the second line also takes the first one's code, so that the two are
        // summed into one row. Otherwise it gets a sound code of its own: 4 + 16 + 15 + 25 + 35 =
        // 95, and 95 modulo 11 is 7, its last digit.
        const std::string secondCode = secondName == "Jonas" ? firstCode.toStdString() : "48505050007";
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(),
                                                {PaymentLine("Jonas", firstCode.toStdString(), 10, "1"),
                                                 PaymentLine(secondName.toStdString(), secondCode, 5, "1")}));
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        const QString summaryPage = program.Path("formos/GPM312 santrauka.html");
        bool shown = false, writtenBefore = false, closedByEnter = false;
        // Starts at a number that cannot be right, so the comparison with 0 below proves that it
        // was recorded.
        std::size_t openedBefore = 99;
        QStringList items, annexes, openedByButtons;
        QString path, copied, statusUnder;
        bool pathReadOnly = false, wraps = false;
        // Runs inside the click, while the command waits for the result window. It only records
        // what it sees, because a failing QCOMPARE would leave just the lambda and the command
        // would run on; the checks come after the click.
        program.dialogs.answerDialog = [&](QDialog& dialog) {
            // The handler is called for each dialog run through the fake, so others have to be let
            // through untouched.
            if (dialog.objectName() != "frm_result")
                return;
            shown = true;
            writtenBefore = QFile::exists(program.Path(kDeclaration)) && QFile::exists(summaryPage);
            openedBefore = program.shell.opened.size();
            statusUnder = program.Text("lb_action");
            const auto* edit = dialog.findChild<QLineEdit*>("ed_path");
            path = edit->text();
            pathReadOnly = edit->isReadOnly();
            for (const char* name : {"lb_annex_1", "lb_annex_2"})
                annexes << dialog.findChild<QLabel*>(name)->text();
            auto* list = dialog.findChild<QListWidget*>("lst_warnings");
            wraps = list->wordWrap();
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            // the list copies: all its lines when none is chosen
            list->setFocus();
            QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            // the two other buttons open the summary and the folder, and leave the window open
            QTest::mouseClick(dialog.findChild<QPushButton*>("btn_santrauka"), Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btn_aplankas"), Qt::LeftButton);
            // Copied while the window is still open: the declaration is opened only after it
            // closes and would otherwise be in this list too.
            for (const QUrl& url : program.shell.opened)
                openedByButtons << url.toLocalFile();
            // Enter, wherever the focus is in the list, closes it
            QTest::keyClick(list, Qt::Key_Return);
            // The fake starts a dialog as Rejected and rejects one that is still visible after
            // this handler. Being hidden and Accepted at this point therefore shows that the Enter
            // key closed it.
            closedByEnter = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        };
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);

        QVERIFY(shown);
        QVERIFY(writtenBefore);
        QCOMPARE(openedBefore, std::size_t(0));
        QVERIFY(closedByEnter);
        QVERIFY(program.dialogs.messages.empty());
        QVERIFY(program.dialogs.warnings.empty());
        // Equal names mean equal codes here, so the two lines end in one row.
        const int rows = secondName == "Jonas" ? 1 : 2;
        QCOMPARE(statusUnder, WrittenStatus(program, rows, 0));
        QCOMPARE(path, QDir::toNativeSeparators(program.Path(kDeclaration)));
        QVERIFY(pathReadOnly);
        QVERIFY(wraps);
        // 10 and 5 euros, a fifth of each withheld: the totals of the rows, summed or not
        QCOMPARE(annexes[0], QStringLiteral("Priedas GPM312L: %1, 1 lapas; išmokos 15,00, išskaičiuotas GPM 3,00")
                                 .arg(rows == 1 ? "1 eilutė" : "2 eilutės"));
        QCOMPARE(annexes[1], QStringLiteral("Priedas GPM312U: eilučių nėra"));
        QCOMPARE(openedByButtons, (QStringList{summaryPage, program.Path("formos") + '/'}));
        // then the declaration goes to its viewer, as before
        QCOMPARE(program.shell.opened.size(), std::size_t(3));
        QCOMPARE(program.shell.opened.back(), QUrl::fromLocalFile(program.Path(kDeclaration)));
        ExpectIdle(program, true, WrittenStatus(program, rows, 0));
        // Without warnings the list holds one line that says so, and copying gives that line.
        if (warning.isEmpty()) {
            QCOMPARE(items, QStringList{QStringLiteral("Įspėjimų nėra.")});
            QCOMPARE(copied, QStringLiteral("Įspėjimų nėra."));
            return;
        }
        QCOMPARE(items.size(), 1);
        QVERIFY2(items[0].startsWith(warning), qPrintable(items[0]));
        QCOMPARE(copied, items[0]);
    }

    // the window never replaces a different declaration unseen: it goes to formos/ankstesnės and the
    // result says where; the same bytes again are simply written
    void earlierDeclarationIsKeptAndTheResultSaysWhere()
    {
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        // Made by hand, as the earlier declaration has to be in place before the first command
        // runs.
        QVERIFY(QDir(program.Path({})).mkpath("formos"));
        program.WriteFile(kDeclaration, "edited in the viewer");
        // The name of the kept file contains its modification time, so the time is fixed to make
        // the name predictable. This has to follow the write above, which sets the time anew.
        somvara::test::SetKnownModificationTime(program.Path(kDeclaration).toStdString());
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        QStringList keptLines;
        program.dialogs.answerDialog = [&](QDialog& dialog) {
            if (dialog.objectName() != "frm_result")
                return;
            const auto* kept = dialog.findChild<QLabel*>("lb_kept");
            // The label is there only when a file was set aside; its absence is noted as "none" so
            // that both runs leave an entry to compare.
            keptLines << (kept ? kept->text() : QStringLiteral("none"));
            dialog.accept();
        };
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        // This run produces the same bytes as the one before, so nothing has to be set aside.
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);

        const QString kept = program.Path(QStringLiteral("formos/ankstesnės/GPM312 %1.ffdata")
                                              .arg(QString::fromLatin1(somvara::test::kKnownModificationStamp)));
        QCOMPARE(keptLines, (QStringList{"Ankstesnis failas perkeltas į " + QDir::toNativeSeparators(kept), "none"}));
        QFile earlier(kept);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("edited in the viewer"));
        // One file after two runs: the second has added none.
        QCOMPARE(QDir(program.Path("formos/ankstesnės")).entryList(QDir::Files).size(), 1);
        QVERIFY(program.dialogs.messages.empty());
    }

    void noPayerStopsBeforeReadingAnything_data()
    {
        QTest::addColumn<QByteArray>("payers");  // empty: no payer file
        QTest::addColumn<QString>("button");
        // Both commands are tried with both ways of having no payer, which makes four rows.
        for (const char* button : {"btn_gpm312", "btn_papildyti"}) {
            QTest::newRow(qPrintable(QStringLiteral("no payer file, %1").arg(button))) << QByteArray() << button;
            QTest::newRow(qPrintable(QStringLiteral("stored index beyond the list, %1").arg(button)))
                << QByteArray("UAB Alfa;123\r\n") << button;
        }
    }
    void noPayerStopsBeforeReadingAnything()
    {
        QFETCH(QByteArray, payers);
        QFETCH(QString, button);
        Program program;
        if (!payers.isEmpty())
            program.WriteFile("asmenys.txt", payers);
        // The stored index 5 lies beyond a list of at most one payer, so the box is left without a
        // choice, which the -1 below confirms.
        program.WriteFile("_nustatymai.ini", "[NUSTATYMAI]\nasmuo=5\n");
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        // Called directly, because StartWithPayer would add the payer list that the first case has
        // to do without.
        program.Start();
        ChooseWorkbook(program, workbook);
        QCOMPARE(program.Combo("cb_asmuo")->currentIndex(), -1);
        // Counted after the workbook was chosen, so that only a further file question could change
        // it.
        const qsizetype asked = program.dialogs.fileFilters.size();
        // Left in the queue on purpose: if the command did ask for a declaration, it would get an
        // answer and not a cancel that might hide the question.
        program.dialogs.AnswerFile(program.Path("senas.ffdata"));
        QTest::mouseClick(program.Button(button.toLatin1()), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(int(program.dialogs.messages[0].kind), int(MessageKind::Error));
        QCOMPARE(program.dialogs.messages[0].text, QStringLiteral("Pasirinkite išmokų mokėtoją."));
        // not even the declaration to supplement is asked for
        QCOMPARE(program.dialogs.fileFilters.size(), asked);
        QVERIFY(!QFile::exists(program.Path(kDeclaration)));
        QVERIFY(program.shell.opened.empty());
        ExpectIdle(program, true);
    }

    void writtenStatusNamesAMissingSheetAndGoesWithTheWorkbook()
    {
        Program program;
        // The workbook has the payment sheet only. The missing annex sheet does not stop the
        // command; the status line just mentions it.
        program.WriteFile("knyga.xlsx", QByteArray::fromStdString(OneSheetBook("GPM312 L")));
        StartWithPayer(program);
        ChooseWorkbook(program, program.Path("knyga.xlsx"));
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        QVERIFY(QFile::exists(program.Path(kDeclaration)));
        // the line may shorten the path; its tooltip holds the whole
        QVERIFY(program.Text("lb_action")
                    .endsWith(QStringLiteral("(L eilučių: 1, U eilučių: 0; lapo „GPM312 U“ darbaknygėje nėra)")));
        QCOMPARE(
            program.Find<QLabel>("lb_action")->toolTip(),
            QStringLiteral("Deklaracija įrašyta: %1 (L eilučių: 1, U eilučių: 0; lapo „GPM312 U“ darbaknygėje nėra)")
                .arg(program.Path(kDeclaration)));
    }

    void failedCommandsWriteNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");  // a part of the detail
        // The detail is checked with contains, which an empty text satisfies, so this row makes no
        // demand on it.
        QTest::newRow("no lines") << "tuscias.xlsx" << int(MessageKind::Information)
                                  << "\"tuscias.xlsx\" faile įrašų nerasta."
                                  << "";
        QTest::newRow("neither sheet") << "lapas1.xlsx" << int(MessageKind::Information)
                                       << "\"lapas1.xlsx\" faile įrašų nerasta."
                                       << "Ieškota lapų „GPM312 L“ ir „GPM312 U“, o darbaknygėje yra lapas „Lapas1“.";
        QTest::newRow("not a workbook") << "blogas.xlsx" << int(MessageKind::Error)
                                        << "Blogai užpildytas failas blogas.xlsx"
                                        << "blogas.xlsx";
        QTest::newRow("web page named .xls")
            << "eksportas.xls" << int(MessageKind::Error) << "Blogai užpildytas failas eksportas.xls"
            << "tinklalapis (HTML), ne Excel darbaknygė — atverkite skaičiuoklės programa ir išsaugokite kaip .xlsx";
        // The three payment lines take rows 6 to 8, and the error value stands in row 9, column 8,
        // which is H9. It thus comes after good rows, and still nothing may be written.
        QTest::newRow("error value part-way")
            << "klaida.xlsx" << int(MessageKind::Error) << "Blogai užpildytas failas klaida.xlsx"
            << "GPM312 L!H9";
    }
    void failedCommandsWriteNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        Program program;
        const std::string workbook = program.Path(fileName).toStdString();
        // Each file name has its own way of being unusable; the last branch, with plain text,
        // serves blogas.xlsx.
        if (fileName == "tuscias.xlsx")
            QVERIFY(somvara::testing::WriteWorkbook(workbook, {}));
        else if (fileName == "klaida.xlsx")
            QVERIFY(somvara::testing::WriteWorkbookWithErrorCell(workbook, PaymentLines(), 9, 8));
        else if (fileName == "lapas1.xlsx")
            program.WriteFile(fileName, QByteArray::fromStdString(OneSheetBook("Lapas1")));
        else if (fileName == "eksportas.xls")
            program.WriteFile(fileName, "<html><body><table><tr><td>Jonas</td></tr></table></body></html>");
        else
            program.WriteFile(fileName, "not a workbook");
        // an earlier declaration stays as it was
        QVERIFY(QDir(program.folder.path()).mkdir("formos"));
        program.WriteFile(kDeclaration, "earlier");
        StartWithPayer(program);
        ChooseWorkbook(program, program.Path(fileName));
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(int(program.dialogs.messages[0].kind), kind);
        QCOMPARE(program.dialogs.messages[0].text, text);
        QVERIFY2(program.dialogs.messages[0].detail.contains(detail), qPrintable(program.dialogs.messages[0].detail));
        // The failed command has neither replaced the earlier declaration nor moved it away.
        QCOMPARE(program.ReadFile(kDeclaration), QByteArray("earlier"));
        QVERIFY(program.shell.opened.empty());
        ExpectIdle(program, true);
    }

    void writeFailureNamesTheDeclaration_data()
    {
        QTest::addColumn<QString>("blocker");  // what stands where the declaration goes
        QTest::addColumn<QString>("named");    // the path the message names
        QTest::addColumn<int>("errorNumber");
        // A plain file stands where the folder should be, so a path through it gives ENOTDIR. The
        // message has to name that file and not the declaration.
        QTest::newRow("formos is a file") << "formos"
                                          << "formos" << ENOTDIR;
        QTest::newRow("declaration is a folder") << "folder" << kDeclaration << EISDIR;
        QTest::newRow("declaration is read-only") << "read-only" << kDeclaration << EACCES;
    }
    void writeFailureNamesTheDeclaration()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, named);
        QFETCH(int, errorNumber);
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        if (blocker == "formos") {
            program.WriteFile("formos", "a file");
        } else {
            // mkdir creates a single level, so formos has to exist before a folder or a file can
            // be put in it.
            QVERIFY(QDir(program.folder.path()).mkdir("formos"));
            if (blocker == "folder") {
                QVERIFY(QDir(program.folder.path()).mkdir(kDeclaration));
            } else {
                program.WriteFile(kDeclaration, "earlier");
                // Reading stays allowed, as the content is compared after the command.
                QVERIFY(QFile::setPermissions(program.Path(kDeclaration), QFile::ReadOwner | QFile::ReadGroup));
            }
        }
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(program.dialogs.messages[0].text, QStringLiteral("Nepavyko įrašyti failo ") + program.Path(named));
        // The expected text comes from the same function for the expected error number. The test
        // thus fixes which error is reported and not how it is worded.
        QCOMPARE(program.dialogs.messages[0].detail, QString::fromStdString(somvara::WriteFailureReason(errorNumber)));
        // The one case in which an earlier declaration with content is there to be compared.
        if (blocker == "read-only")
            QCOMPARE(program.ReadFile(kDeclaration), QByteArray("earlier"));
        QVERIFY(program.shell.opened.empty());
        // the rows read stay for another try
        QCOMPARE(program.window->Rows().EilutesL.size(), std::size_t(2));
        ExpectIdle(program, true);
    }

    void supplementAddsWorkbookToDeclaration()
    {
        Program program;
        program.WriteFile("asmenys.txt", "UAB Naujas;222\r\nUAB Senas;111\r\n");
        // The index counts from 0, so 1 chooses the second payer, with code 111; the first
        // declaration is made for that one.
        program.WriteFile("_nustatymai.ini", "[NUSTATYMAI]\nasmuo=1\n");
        const QString first = program.Path("pirmas.xlsx");
        const QString second = program.Path("antras.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(first.toStdString(), PaymentLines(), AnnexLines()));
        // Jonas is already in the first declaration, so his 10 is added to that row, while Rasa is
        // new. The 2 earlier rows therefore become 3.
        QVERIFY(somvara::testing::WriteWorkbook(
            second.toStdString(),
            {PaymentLine("Jonas Jonaitis", "38001010000", 10, "1"), PaymentLine("Rasa", "49001010000", 5, "2")}));
        StartWithPayer(program);
        ChooseWorkbook(program, first);
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        const QString earlier = program.Path("senas.ffdata");
        // The move gives the later commands a file to supplement and empties the usual place, so
        // that a file found there must be a new one.
        QVERIFY(QFile::rename(program.Path(kDeclaration), earlier));

        // another payer chosen now: one declaration never names two, so nothing is written
        QTest::keyClick(program.Combo("cb_asmuo"), Qt::Key_Up);
        QCOMPARE(program.Combo("cb_asmuo")->currentText(), QStringLiteral("UAB Naujas"));
        ChooseWorkbook(program, second);
        // Queued after ChooseWorkbook, which takes its own answer from the same queue first.
        program.dialogs.AnswerFile(earlier);
        QTest::mouseClick(program.Button("btn_papildyti"), Qt::LeftButton);
        // Kept for the message and for the command-line tool, so both use the year of the window.
        const QString year = program.Combo("dt_metai")->currentText();
        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(int(program.dialogs.messages[0].kind), int(MessageKind::Error));
        QCOMPARE(program.dialogs.messages[0].text,
                 QStringLiteral("Papildoma deklaracija pateikta mokėtojo 111 už %1 m., o pasirinktas 222 už %1 m. "
                                "Pasirinkite tą patį mokėtoją ir metus.")
                     .arg(year));
        QVERIFY(!QFile::exists(program.Path(kDeclaration)));
        ExpectIdle(program, true);

        // the same payer again: the header keeps the file's name, every page its code
        program.dialogs.messages.clear();
        QTest::keyClick(program.Combo("cb_asmuo"), Qt::Key_Down);
        QCOMPARE(program.Combo("cb_asmuo")->currentText(), QStringLiteral("UAB Senas"));
        // The refused attempt has used up its answer, so the file is queued again.
        program.dialogs.AnswerFile(earlier);
        QTest::mouseClick(program.Button("btn_papildyti"), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(0));
        QCOMPARE(program.dialogs.fileFilters.last(), QStringLiteral("FFDATA (*.ffdata)"));
        QCOMPARE(program.window->Rows().EilutesL.size(), std::size_t(3));  // Jonas summed, Rasa added
        QCOMPARE(program.window->Rows().EilutesU.size(), std::size_t(1));
        somvara::RowLists read;
        somvara::DocumentHeader header;
        // The written file is read back with the program's own reader, which shows that the header
        // and the rows survive the way out and in.
        somvara::ImportFFData(somvara::ToPath(program.Path(kDeclaration)), read, header);
        // The payer's name is expected in capitals in the file; a missing name would show as "-"
        // in the failure.
        QCOMPARE(QString::fromStdString(header.mmPavad.value_or("-")), QStringLiteral("UAB SENAS"));
        QCOMPARE(read.EilutesL.size(), std::size_t(3));
        const QByteArray document = program.ReadFile(kDeclaration);
        // the header page, one L page, one U page
        QCOMPARE(document.count("<Field Name=\"B_MM_ID\">111</Field>"), 3);
        ExpectIdle(program, true, WrittenStatus(program, 3, 1));

        // The tool gets the same workbook, earlier declaration, payer and year, so the result has
        // to agree to the byte.
        const QByteArray expected = CliDeclaration(
            {second, "--supplement", earlier, "--payer-name", "UAB Senas", "--payer-code", "111", "--year", year});
        QVERIFY(!expected.isEmpty());
        QCOMPARE(program.ReadFile(kDeclaration), expected);
    }

    void supplementWithEmptyWorkbookRewritesDeclaration()
    {
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        const QString empty = program.Path("tuscias.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines(), AnnexLines()));
        QVERIFY(somvara::testing::WriteWorkbook(empty.toStdString(), {}));
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        // Kept in memory as the expected result, since the file itself is moved next to become the
        // input. An empty workbook adds no row, so reading and rewriting must give exactly these
        // bytes.
        const QByteArray earlier = program.ReadFile(kDeclaration);
        QVERIFY(QFile::rename(program.Path(kDeclaration), program.Path("senas.ffdata")));

        ChooseWorkbook(program, empty);
        program.dialogs.AnswerFile(program.Path("senas.ffdata"));
        QTest::mouseClick(program.Button("btn_papildyti"), Qt::LeftButton);
        // A workbook without lines ends btn_gpm312 with a message, but a supplement still has the
        // rows of the earlier declaration and goes through without one.
        QCOMPARE(program.dialogs.messages.size(), std::size_t(0));
        QCOMPARE(program.ReadFile(kDeclaration), earlier);
    }

    void supplementStopsWithoutDeclaration_data()
    {
        QTest::addColumn<QString>("answer");  // empty: the dialog is cancelled
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("content");  // empty: no such file
        // No message is expected here: cancelling is the user's choice and not an error.
        QTest::newRow("dialog cancelled") << ""
                                          << "" << QByteArray();
        QTest::newRow("unreadable declaration") << "nera.ffdata"
                                                << "Blogai užpildytas failas nera.ffdata" << QByteArray();
        // The length is given because the text contains zero bytes, at which a plain literal would
        // be cut off.
        QTest::newRow("UTF-16 declaration")
            << "utf16.ffdata"
            << "Blogai užpildytas failas utf16.ffdata" << QByteArray("\xFF\xFE<\0F\0F\0", 8);
    }
    void supplementStopsWithoutDeclaration()
    {
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(QByteArray, content);
        Program program;
        // Without content no file is made, which is what the missing declaration needs.
        if (!content.isEmpty()) {
            QFile file(program.Path(answer));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        // A first successful command gives the state that the stopped one must leave alone: a
        // written declaration, rows in the window and one opened file.
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        const QByteArray before = program.ReadFile(kDeclaration);
        const std::size_t rowsBefore = program.window->Rows().EilutesL.size();

        // An answer without a path is a cancelled dialog.
        program.dialogs.AnswerFile(answer.isEmpty() ? std::nullopt : std::optional(program.Path(answer)));
        QTest::mouseClick(program.Button("btn_papildyti"), Qt::LeftButton);

        QCOMPARE(program.dialogs.messages.size(), std::size_t(text.isEmpty() ? 0 : 1));
        if (!text.isEmpty()) {
            QCOMPARE(program.dialogs.messages[0].text, text);
            QVERIFY(!program.dialogs.messages[0].detail.isEmpty());
        }
        QCOMPARE(program.ReadFile(kDeclaration), before);
        // The rows of the first command stay too, so a declaration that cannot be read must be
        // turned down before the lists change.
        QCOMPARE(program.window->Rows().EilutesL.size(), rowsBefore);
        // The one opened file comes from the first command.
        QCOMPARE(program.shell.opened.size(), std::size_t(1));
        // The status of the first command is gone, although the second wrote nothing.
        ExpectIdle(program, true);
    }

    void closeRefusedAndWorkbookClearedDuringCommand()
    {
        Program program;
        const QString workbook = program.Path("mokejimai.xlsx");
        QVERIFY(somvara::testing::WriteWorkbook(workbook.toStdString(), PaymentLines()));
        StartWithPayer(program);
        ChooseWorkbook(program, workbook);
        QTest::mouseClick(program.Button("btn_gpm312"), Qt::LeftButton);
        const QString earlier = program.Path("senas.ffdata");
        QVERIFY(QFile::rename(program.Path(kDeclaration), earlier));

        // while the declaration is being chosen the window refuses to close and Esc clears the workbook
        bool closed = true;
        QString statusWhileRefused;
        // A function is queued in place of a fixed path because it has to act while the command
        // waits for its file. `closed` starts as true, so the check below fails if this never
        // runs.
        program.dialogs.fileAnswers.push_back([&]() -> std::optional<QString> {
            closed = program.window->close();
            statusWhileRefused = program.Text("lb_action");
            QTest::keyClick(program.window.get(), Qt::Key_Escape);
            // A usable file is returned all the same, so the command can stop only for want of a
            // workbook.
            return earlier;
        });
        QTest::mouseClick(program.Button("btn_papildyti"), Qt::LeftButton);

        QVERIFY(!closed);
        QCOMPARE(statusWhileRefused, QStringLiteral("Programos negalima uždaryti, kol formuojama deklaracija"));
        // The refused close must not have hidden the window either.
        QVERIFY(program.window->isVisible());
        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(program.dialogs.messages[0].text, QStringLiteral("Excel dokumentas nepasirinktas"));
        QVERIFY(!QFile::exists(program.Path(kDeclaration)));
        // Escape has taken the workbook away, so the two commands that need one are disabled.
        ExpectIdle(program, false);
    }
};

// The moc file is included after this line because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(GenerationTest)
#include "generation_test.moc"
