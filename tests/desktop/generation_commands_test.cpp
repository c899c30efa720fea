/*
 * Runs the window's generation commands from button click to written file, with a fake front end
 * in place of the user and a temporary folder in place of the program's own. A test queues the
 * answers to the file dialogs, clicks, and then looks at the declaration on disk, the messages,
 * the paths handed to the shell and the state of the controls. The cases cover a plain run, a
 * supplement to an earlier declaration, runs that fail, and the buttons of the result window.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "declaration/path_text.h"
#include "desktop/main_window.h"
#include "desktop/result_window.h"
#include "ffdata/atomic_file.h"
#include "fake_front_end.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace {

using somvara::desktop::Control;
using somvara::desktop::MainWindow;
using somvara::desktop::Message;
using somvara::desktop::MessageKind;
using somvara::desktop::testing::FakeFrontEnd;
using somvara::test::ReadFile;
using somvara::test::TempDir;

// The macro has to be a string literal supplied by the build, since it is joined to the literal
// beside it.
const std::filesystem::path kExample = SOMVARA_PROGRAM_DIR "/examples/pavyzdys.xlsx";

// The window is built from the folder and the front end, so it must be declared after them. It is
// then also destroyed before them.
struct Program {
    TempDir folder;
    FakeFrontEnd front;
    MainWindow window{folder.path(), front};

    Program()
    {
        // The temporary stream is closed at the end of this statement, so the payer list is
        // complete on disk when FormCreate runs. Binary mode keeps the line end as written.
        std::ofstream(folder / "asmenys.txt", std::ios::binary) << "UAB Alfa;123456789\r\n";
        window.FormCreate();
    }
    void Choose(const std::filesystem::path& workbook)
    {
        // The answer must be queued before the click, because the fake treats an empty queue as a
        // cancelled dialog.
        front.fileAnswers.push_back(workbook);
        window.btn_openClick();
    }
    std::filesystem::path Written() const { return folder / "formos" / "GPM312.ffdata"; }
    // Questions about odd payer codes do not appear here, as the fake keeps them in a list of
    // their own.
    std::vector<Message> Messages(MessageKind kind) const
    {
        std::vector<Message> found;
        for (const Message& message : front.messages)
            if (message.kind == kind)
                found.push_back(message);
        return found;
    }
    // every command leaves the window as it found it
    void ExpectIdle(const char* what) const
    {
        // The fake reports a control that was never set as disabled, so these buttons must have
        // been enabled explicitly.
        for (const Control on : {Control::btn_open, Control::btn_formos, Control::btn_close, Control::btn_valyti})
            EXPECT_TRUE(front.Enabled(on)) << what;
        // This button depends on a workbook: it must be on while one is chosen and off otherwise.
        EXPECT_EQ(front.Enabled(Control::btn_gpm312), window.ChosenWorkbook().has_value()) << what;
        // The depth goes up and down with each call, so zero means that the busy state was
        // switched off as often as on, also on the paths that fail.
        EXPECT_EQ(front.busyDepth, 0) << what;
        EXPECT_EQ(front.progress, 0) << what;
    }
};

TEST(GenerationCommands, ExampleWorkbookIsWrittenAndOpened)
{
    Program program;
    program.Choose(kExample);
    program.window.btn_gpm312Click();

    ASSERT_TRUE(std::filesystem::exists(program.Written()));
    EXPECT_EQ(program.front.opened, std::vector{program.Written()});
    EXPECT_TRUE(program.Messages(MessageKind::Error).empty());
    EXPECT_TRUE(program.Messages(MessageKind::Information).empty());
    const std::string status = "Deklaracija įrašyta: " + program.Written().string() + " (L eilučių: 13, U eilučių: 3)";
    EXPECT_EQ(program.front.captions[Control::lb_action], status);
    EXPECT_EQ(program.front.toolTips[Control::lb_action], status);
    // The maximum equals the 13 L rows and 3 U rows of the status text.
    EXPECT_EQ(program.front.progressMaximum, 16);
    // The caption holds just the last text, so the passing ones are looked up in the fake's
    // record.
    const std::vector<std::string>& shown = program.front.actionCaptions;
    for (const char* text : {"Atidarome failą", "Patikrinimas", "Iš viso: 16"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
    program.ExpectIdle("written");
    // the payer of the window heads the declaration
    EXPECT_NE(ReadFile(program.Written()).find("123456789"), std::string::npos);

    // a second run reads the lists afresh and writes the same bytes
    const std::string first = ReadFile(program.Written());
    // Rows left over from the first run would be summed with the same lines again and change the
    // amounts in the file.
    program.window.btn_gpm312Click();
    EXPECT_EQ(ReadFile(program.Written()), first);
}

TEST(GenerationCommands, FailuresEndInOneMessageAndAnIdleWindow)
{
    struct Case {
        const char* what;
        bool supplement;
        std::string workbookBytes;     // empty: no workbook chosen
        std::string declarationBytes;  // for the supplement; empty: the dialog is cancelled
        MessageKind kind;
        std::string text;    // empty: no message at all
        std::string detail;  // under it, after the file's path
    };
    // A zip archive has its directory at the end, so keeping the first 2000 bytes removes it.
    const std::string truncated =
        somvara::test::MakeZip({{"xl/workbook.xml", std::string(4000, 'x')}}, nullptr, true).substr(0, 2000);
    // The last two cases also have an unreadable workbook chosen, which fixes the order of the
    // supplement command: cancelling the dialog ends it without a message, and a bad declaration
    // is reported before the workbook is looked at.
    const Case cases[] = {
        {"not a workbook", false, "tai ne darbaknygė", "", MessageKind::Error, "Blogai užpildytas failas knyga.xlsx",
         "knyga.xlsx: tekstinis failas, ne Excel darbaknygė — atverkite skaičiuoklės programa ir išsaugokite kaip "
         ".xlsx"},
        {"truncated workbook", false, truncated, "", MessageKind::Error, "Blogai užpildytas failas knyga.xlsx",
         "knyga.xlsx: pažeistas failas\n"
         "Techninė informacija: no readable zip directory (truncated or not a workbook)"},
        {"declaration dialog cancelled", true, "tai ne darbaknygė", "", MessageKind::Error, "", ""},
        {"declaration not readable", true, "tai ne darbaknygė", "ne deklaracija", MessageKind::Error,
         "Blogai užpildytas failas GPM312.ffdata", "GPM312.ffdata: failas nėra FFData dokumentas"},
    };
    for (const Case& c : cases) {
        Program program;
        if (!c.workbookBytes.empty()) {
            std::ofstream(program.folder / "knyga.xlsx", std::ios::binary) << c.workbookBytes;
            program.Choose(program.folder / "knyga.xlsx");
        }
        if (!c.declarationBytes.empty()) {
            // This file lies in the folder itself and not in "formos", so it does not disturb the
            // later check that no declaration was written.
            std::ofstream(program.folder / "GPM312.ffdata", std::ios::binary) << c.declarationBytes;
            program.front.fileAnswers.push_back(program.folder / "GPM312.ffdata");
        }
        c.supplement ? program.window.btn_papildytiClick() : program.window.btn_gpm312Click();
        if (c.supplement) {
            // The last question is the supplement's; the one before it came from choosing the
            // workbook.
            EXPECT_EQ(program.front.fileQuestions.back().title, "Pasirinkite papildomą deklaraciją (*.ffdata)")
                << c.what;
            EXPECT_EQ(program.front.fileQuestions.back().filter, "FFDATA (*.ffdata)") << c.what;
        }
        if (c.text.empty()) {
            EXPECT_TRUE(program.front.messages.empty()) << c.what;
        } else {
            ASSERT_EQ(program.front.messages.size(), 1u) << c.what;
            EXPECT_EQ(program.front.messages[0].kind, c.kind) << c.what;
            EXPECT_EQ(program.front.messages[0].text, c.text) << c.what;
            // Joining with an empty name adds the trailing separator, so the expected detail
            // begins with the full path of the file.
            EXPECT_EQ(program.front.messages[0].detail, (program.folder / "").string() + c.detail) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(program.Written())) << c.what;
        EXPECT_TRUE(program.front.opened.empty()) << c.what;
        EXPECT_EQ(program.front.captions[Control::lb_action], "") << c.what;
        program.ExpectIdle(c.what);
    }
}

// The fake records a path before it reports failure, so attempts that did not succeed are listed
// in opened as well. With chooseAction set it also accepts the offered action, which leads to a
// second attempt, on the folder, and a second error.
TEST(GenerationCommands, UnopenedDeclarationOffersItsFolder)
{
    for (const bool chooseFolder : {false, true}) {
        Program program;
        program.front.shellOpens = false;
        program.front.chooseAction = chooseFolder;
        program.Choose(kExample);
        program.window.btn_gpm312Click();
        const std::vector<Message> errors = program.Messages(MessageKind::Error);
        // a folder the shell cannot open either is said too
        ASSERT_EQ(errors.size(), chooseFolder ? 2u : 1u);
        if (chooseFolder) {
            EXPECT_EQ(errors[1].text, "Neįmanoma atidaryti aplanko " + (program.folder / "formos").string());
        }
        EXPECT_EQ(errors[0].text,
                  "Neįmanoma atidaryti failo GPM312.ffdata. Patikrinkite ar įdiegta ABBYY FormFiller programa.\n" +
                      program.Written().string());
        EXPECT_EQ(errors[0].action, "Atidaryti aplanką");
        // Paths are compared element by element, so the folder has to end in the same empty
        // element as the one the window opens. The message text names it without the trailing
        // separator.
        std::vector<std::filesystem::path> opened{program.Written()};
        if (chooseFolder)
            opened.push_back(program.folder / "formos" / "");
        EXPECT_EQ(program.front.opened, opened);
    }
}

TEST(GenerationCommands, SupplementAddsTheWorkbookToTheDeclarationsRows)
{
    Program program;
    program.Choose(kExample);
    program.window.btn_gpm312Click();
    // The supplement writes to the same path as the plain run, so the earlier declaration needs a
    // copy under another name to be both input and later comparison.
    const std::filesystem::path earlier = program.folder.path() / somvara::PathFromUtf8("ankstesnė.ffdata");
    // the program's own writer: a stream opened on a non-ASCII name is not wide on every system
    somvara::WriteFileAtomically(earlier, [&](std::ostream& out) { out << ReadFile(program.Written()); });

    program.front.fileAnswers.push_back(earlier);
    program.window.btn_papildytiClick();
    EXPECT_EQ(program.front.fileQuestions.back().startFolder, program.folder / "formos");
    // the same lines again: every row is summed into its equal, none is added
    EXPECT_EQ(program.window.Rows().EilutesL.size(), 13u);
    EXPECT_EQ(program.window.Rows().EilutesU.size(), 3u);
    // The row counts are unchanged but the amounts were summed, so the bytes must differ.
    EXPECT_NE(ReadFile(program.Written()), ReadFile(earlier));
    EXPECT_TRUE(program.Messages(MessageKind::Error).empty());
    program.ExpectIdle("supplemented");

    // without a workbook the declaration is read, then the missing workbook is named
    const std::string supplemented = ReadFile(program.Written());
    // This click drops the chosen workbook, and the declaration's answer is then the only one in
    // the queue.
    program.window.btn_valytiClick();
    program.front.fileAnswers.push_back(earlier);
    program.window.btn_papildytiClick();
    // These 13 rows come from the declaration alone: they are loaded before the command stops at
    // the missing workbook.
    EXPECT_EQ(program.window.Rows().EilutesL.size(), 13u);
    ASSERT_EQ(program.Messages(MessageKind::Error).size(), 1u);
    EXPECT_EQ(program.Messages(MessageKind::Error)[0].text, "Excel dokumentas nepasirinktas");
    // The file from the supplement before must survive a run that ends in an error.
    EXPECT_EQ(ReadFile(program.Written()), supplemented);
    program.ExpectIdle("no workbook");
}

}  // namespace

namespace somvara::desktop {
namespace {

TEST(GenerationCommands, ResultWindowShowsTheTotalsAndItsButtonsOpenTheSummaryAndTheFolder)
{
    for (const bool shellOpens : {true, false}) {
        Program program;
        program.front.shellOpens = shellOpens;
        // Both buttons are pressed while the result window is still showing, so the summary and
        // the folder reach the shell before the declaration does.
        program.front.whileResult = [](ResultActions& actions) {
            actions.ViewSummary();
            actions.OpenFolder();
        };
        program.Choose(kExample);
        program.window.btn_gpm312Click();
        ASSERT_EQ(program.front.results.size(), 1u);
        const WrittenResult& result = program.front.results[0];
        EXPECT_EQ(result.path, program.Written().string());
        EXPECT_TRUE(result.hasSummary);
        // the example's totals, as its summary gives them
        const DeclarationSummary summary = SummarizeDocument(program.Written());
        EXPECT_EQ(result.annexLines,
                  (std::vector<std::string>{AnnexLine(summary.payments), AnnexLine(summary.annexU)}));
        // The comparison above builds its expectation with AnnexLine too, so this line checks
        // separately that the payment total really appears in the text.
        EXPECT_NE(result.annexLines[0].find(GroupedCentsText(summary.payments.payments, "\u00A0")), std::string::npos);
        const std::filesystem::path page = program.folder / "formos" / "GPM312 santrauka.html";
        // the summary, the folder, then the declaration to its viewer
        EXPECT_EQ(program.front.opened,
                  (std::vector<std::filesystem::path>{page, program.folder / "formos" / "", program.Written()}));
        // chooseAction stays false here, so the folders offered in the messages are declined and
        // no further attempts follow. The three errors stand in the order of the three attempts:
        // summary, folder, declaration.
        const std::vector<Message> errors = program.Messages(MessageKind::Error);
        if (shellOpens) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // each file no program opened is named, and its folder offered
        ASSERT_EQ(errors.size(), 3u);
        EXPECT_EQ(errors[0].text, "Neįmanoma atidaryti failo GPM312 santrauka.html.\n" + page.string());
        EXPECT_EQ(errors[0].action, "Atidaryti aplanką");
        EXPECT_EQ(errors[1].text, "Neįmanoma atidaryti aplanko " + (program.folder / "formos").string());
        EXPECT_EQ(errors[2].text,
                  "Neįmanoma atidaryti failo GPM312.ffdata. Patikrinkite ar įdiegta ABBYY FormFiller programa.\n" +
                      program.Written().string());
    }
}

}  // namespace
}  // namespace somvara::desktop
