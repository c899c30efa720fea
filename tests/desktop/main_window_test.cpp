/*
 * Drives the main window through a fake front end that records what the window shows and hands
 * back prepared dialog answers, with a temporary folder holding its files. A typical test writes
 * the starting files, calls Start, queues answers and then calls the handlers a click or a choice
 * would reach. Files must be in place before Start when the first state is to depend on them;
 * files changed afterwards stand for another program at work. Results are checked twice over, in
 * the fake's records and in the exact bytes on disk. The tests with a table build a new Program
 * for every case, so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "desktop/main_window.h"
#include "desktop/program_folder.h"
#include "fake_front_end.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::Control;
using somvara::desktop::MainWindow;
using somvara::desktop::MessageKind;
using somvara::desktop::PayerEntry;
using somvara::desktop::testing::FakeFrontEnd;
using somvara::test::ReadFile;
using somvara::test::TempDir;
using Lines = std::vector<std::string>;

// The middle payer has no code, which lets a selected payer be told apart from a held code. The
// lines are already in sorting order, so a line's place is also its index in the list.
const std::string kThreePayers = "UAB Alfa;111\r\nUAB Beta\r\nUAB Gama;333\r\n";

// A program folder of its own, the fake front end and the window's behaviour on it.
struct Program {
    // The order of the members matters: they are destroyed from last to first, so the window goes
    // while the front end and the folder it was given still exist.
    TempDir folder;
    FakeFrontEnd front;
    std::unique_ptr<MainWindow> window;

    // Binary mode keeps CR LF as written on every platform. Earlier contents are replaced, and the
    // stream closes at the end of the statement, so the window can read the bytes at once.
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const { return ReadFile(folder / name); }
    // The start cases without a settings file compare this with an empty text, so they count on a
    // missing file reading as empty.
    std::string Settings() const { return Read("_nustatymai.ini"); }
    // Write the files the first state depends on before this call, since the window takes up the
    // stored payer during it. A second call would put a new window on the same front end, whose
    // records would carry on from the first.
    MainWindow& Start()
    {
        window = std::make_unique<MainWindow>(folder.path(), front);
        window->FormCreate();
        return *window;
    }
    // Gives -1 when no payer is selected.
    int Selected() const { return front.SelectedIndex(Control::cb_asmuo); }
    // A dash stands for no code, which is the answer both with nothing selected and with a payer
    // whose line has no code; Selected tells the two apart. The window must have been started.
    std::string Code() const { return window->SelectedPayerCode().value_or("-"); }
};

// Rounds the system clock down to whole days and takes the year of that date, in UTC, so the
// expected years move on without a change to the tests.
int ThisYear()
{
    return static_cast<int>(
        std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year());
}

TEST(MainWindowStart, FirstStateOfTheControls)
{
    // The folder is empty: this is a first start, with neither a payer list nor settings.
    Program program;
    program.Start();
    const FakeFrontEnd& front = program.front;
    // The number of the control is printed on failure, as the loop alone would not show which one
    // was wrong.
    for (const Control on : {Control::btn_new, Control::btn_template, Control::btn_open, Control::btn_valyti,
                             Control::btn_formos, Control::btn_close})
        EXPECT_TRUE(front.Enabled(on)) << static_cast<int>(on);
    // no workbook to read, no payer to edit
    for (const Control off : {Control::btn_gpm312, Control::btn_papildyti, Control::btn_koreguoti})
        EXPECT_FALSE(front.Enabled(off)) << static_cast<int>(off);
    // The front end is const here, so the lookups use at, which throws for a missing entry where
    // the index operator would add an empty one.
    EXPECT_EQ(front.captions.at(Control::lb_dok_pav), "Dokumentas nepasirinktas");
    EXPECT_EQ(front.captions.at(Control::lb_action), "");

    // every year from 2020 to this one, the year before this one chosen
    const Lines& years = front.lists.at(Control::dt_metai);
    // In 2025 this asks for 2025 - 2020 + 1 = 6 entries, with the chosen one, 2024, at index 4. It
    // is an ASSERT because the checks below read from the list.
    ASSERT_EQ(years.size(), static_cast<std::size_t>(ThisYear() - 2020 + 1));
    EXPECT_EQ(years.front(), "2020");
    // With nothing selected, -1 becomes a huge index and at throws, so the test fails instead of
    // reading outside the list.
    EXPECT_EQ(years.at(static_cast<std::size_t>(front.SelectedIndex(Control::dt_metai))),
              std::to_string(ThisYear() - 1));
    // Missing payer and settings files are normal at a first start and must not raise a message.
    EXPECT_TRUE(program.front.messages.empty());
}

TEST(MainWindowStart, FolderThatCannotBeWrittenIsReportedOnceAndStillRead)
{
    Program program;
    // The file has two uses: it is the parent that makes the path below impossible, and it shows
    // that the probe harms nothing already in the folder.
    program.Write("asmenys.txt", kThreePayers);
    ASSERT_TRUE(somvara::desktop::CanWriteIn(program.folder.path()));

    // a path through a file stands for a folder no one may write, also for root
    const std::filesystem::path unwritable = program.folder / "asmenys.txt" / "Somvara";
    EXPECT_FALSE(somvara::desktop::CanWriteIn(unwritable));
    // The window is built by hand because Program would start it on its own, writable folder.
    FakeFrontEnd front;
    MainWindow window(unwritable, front);
    window.FormCreate();
    // said only once the window shows, so the box stands over it
    EXPECT_TRUE(front.messages.empty());
    window.FormShow();
    ASSERT_EQ(front.messages.size(), 1u);
    EXPECT_EQ(front.messages[0].kind, MessageKind::Warning);
    // The message has to name the folder, so that the user can tell which one is meant.
    EXPECT_NE(front.messages[0].text.find(unwritable.string()), std::string::npos) << front.messages[0].text;
    // The window stays usable after the warning: a workbook can still be chosen.
    EXPECT_TRUE(front.Enabled(Control::btn_open));
    // the probe leaves nothing behind in a folder that can be written
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.folder.path()), {}), 1);
    EXPECT_EQ(program.Read("asmenys.txt"), kThreePayers);
}

// A missing or unreadable index falls back to the first payer, while a number that fits no line
// selects nothing. With three payers the valid indexes are 0 to 2, so 3 gives -1, but "abc" gives
// 0.
TEST(MainWindowStart, StoredPayerIsSelected)
{
    struct Case {
        const char* what;
        std::string settings;  // empty: no settings file
        std::string payers;    // empty: no payer file
        int selected;
        const char* code;  // "-": none held
    };
    const Case cases[] = {
        {"nothing at all", "", "", -1, "-"},
        {"no settings: first payer", "", kThreePayers, 0, "111"},
        {"stored index", "[NUSTATYMAI]\r\nasmuo=2\r\n", kThreePayers, 2, "333"},
        {"section and key in any case", "[nustatymai]\nASMUO = 2\n", kThreePayers, 2, "333"},
        {"payer without code", "[NUSTATYMAI]\nasmuo=1\n", kThreePayers, 1, "-"},
        {"not a number: first payer", "[NUSTATYMAI]\nasmuo=abc\n", kThreePayers, 0, "111"},
        {"key of another section", "[KITA]\nasmuo=2\n", kThreePayers, 0, "111"},
        {"minus one selects nothing", "[NUSTATYMAI]\nasmuo=-1\n", kThreePayers, -1, "-"},
        {"beyond the list selects nothing", "[NUSTATYMAI]\nasmuo=3\n", kThreePayers, -1, "-"},
        {"stored index, no payer file", "[NUSTATYMAI]\nasmuo=1\n", "", -1, "-"},
    };
    for (const Case& c : cases) {
        Program program;
        // An empty text means that the file is not created at all, which is a different start from
        // an empty file.
        if (!c.settings.empty())
            program.Write("_nustatymai.ini", c.settings);
        if (!c.payers.empty())
            program.Write("asmenys.txt", c.payers);
        program.Start();
        EXPECT_EQ(program.Selected(), c.selected) << c.what;
        EXPECT_EQ(program.Code(), c.code) << c.what;
        // Editing depends on a selection and not on a code: the payer at index 1 has no code and
        // can still be edited.
        EXPECT_EQ(program.front.Enabled(Control::btn_koreguoti), c.selected >= 0) << c.what;
        EXPECT_EQ(program.front.lists[Control::cb_asmuo].size(), c.payers.empty() ? 0u : 3u) << c.what;
        // starting writes nothing
        EXPECT_EQ(program.Settings(), c.settings) << c.what;
    }
}

TEST(MainWindowWorkbook, ChoiceEnablesTheCommandsAndClearingDisablesThem)
{
    Program program;
    MainWindow& window = program.Start();
    FakeFrontEnd& front = program.front;
    // Neither the folder nor the workbook is created on disk, so these checks show that choosing a
    // path is enough to enable the commands.
    const std::filesystem::path book = program.folder / "metai" / "GPM312 2024.xlsx";

    // One answer is queued for two dialogs. The second dialog finds none left, which counts as
    // cancelling.
    front.fileAnswers.push_back(book);
    window.btn_openClick();
    EXPECT_EQ(front.fileQuestions.at(0).title, "Pasirinkite užpildytą GPM312 šabloną");
    EXPECT_EQ(front.fileQuestions.at(0).filter, "XLS, XLSX, ODS (*.xls *.xlsx *.ods)");
    // The dialog is pointed at the template folder before any workbook has been chosen, even
    // though this test never creates that folder.
    EXPECT_EQ(front.fileQuestions.at(0).startFolder, program.folder / "sablonas");
    EXPECT_EQ(window.ChosenWorkbook(), book);
    // Only the file name is shown, while ChosenWorkbook keeps the whole path.
    EXPECT_EQ(front.captions[Control::lb_dok_pav], "GPM312 2024.xlsx");
    EXPECT_TRUE(front.Enabled(Control::btn_gpm312));
    EXPECT_TRUE(front.Enabled(Control::btn_papildyti));

    window.btn_valytiClick();
    EXPECT_FALSE(window.ChosenWorkbook());
    EXPECT_EQ(front.captions[Control::lb_dok_pav], "Dokumentas nepasirinktas");
    EXPECT_FALSE(front.Enabled(Control::btn_gpm312));
    EXPECT_FALSE(front.Enabled(Control::btn_papildyti));

    // the next dialog opens in the last workbook's folder; cancelling chooses nothing
    window.btn_openClick();
    // Clearing drops the workbook but not the memory of its folder, otherwise this would be the
    // template folder again.
    EXPECT_EQ(front.fileQuestions.at(1).startFolder, program.folder / "metai");
    EXPECT_FALSE(window.ChosenWorkbook());
    EXPECT_FALSE(front.Enabled(Control::btn_gpm312));
}

TEST(MainWindowShell, FoldersAndTheMakersPageOpen)
{
    Program program;
    MainWindow& window = program.Start();
    window.btn_templateClick();
    window.btn_formosClick();
    window.lb_copyrightClick();
    // Dividing by an empty name adds a final separator. Paths with and without it compare as
    // different, so this also fixes the form in which the folder is handed over.
    EXPECT_EQ(program.front.opened,
              (std::vector<std::filesystem::path>{program.folder / "sablonas" / "", program.folder / "formos" / ""}));
    // the output folder is made when missing
    EXPECT_TRUE(std::filesystem::is_directory(program.folder / "formos"));
    EXPECT_EQ(program.front.webPages, Lines{SOMVARA_MAKER_URL});
    // Checked before the click, so that the closing seen below can only come from the close
    // button.
    EXPECT_FALSE(program.front.closed);
    window.btn_closeClick();
    EXPECT_TRUE(program.front.closed);
}

// The window hands the folder to the shell first and explains a refusal afterwards. The
// explanation depends on whether the folder exists: a missing one is named as such, otherwise the
// lack of a file manager is given as the reason.
TEST(MainWindowShell, FolderNotOpenedIsSaidWithItsName)
{
    struct Case {
        const char* what;
        // A pointer to the handler lets one loop run both buttons through the same checks.
        void (MainWindow::*click)();
        const char* folder;
        bool made;  // the folder is there before the click
        const char* reason;
    };
    const Case cases[] = {
        {"template folder missing", &MainWindow::btn_templateClick, "sablonas", false, "Tokio aplanko nėra."},
        {"template folder, no file manager", &MainWindow::btn_templateClick, "sablonas", true,
         "Nerasta programa, kuri atidarytų aplankus."},
        // the output folder is made first, so only the file manager can be missing
        {"output folder", &MainWindow::btn_formosClick, "formos", false, "Nerasta programa, kuri atidarytų aplankus."},
    };
    for (const Case& c : cases) {
        Program program;
        MainWindow& window = program.Start();
        if (c.made)
            std::filesystem::create_directory(program.folder / c.folder);
        // From here on the fake refuses to open folders, though it still records what it was asked
        // to open.
        program.front.shellOpens = false;
        (window.*c.click)();
        ASSERT_EQ(program.front.messages.size(), 1u) << c.what;
        const auto& message = program.front.messages[0];
        EXPECT_EQ(message.kind, MessageKind::Error) << c.what;
        // The message shows the path without the final separator that the shell is given.
        EXPECT_EQ(message.text, "Neįmanoma atidaryti aplanko " + (program.folder / c.folder).string()) << c.what;
        EXPECT_EQ(message.detail, c.reason) << c.what;
        // The attempt is recorded even for a missing template folder, which shows that the window
        // does not give up before asking the shell.
        EXPECT_EQ(program.front.opened, std::vector<std::filesystem::path>{program.folder / c.folder / ""}) << c.what;
    }
}

TEST(MainWindowKeys, EscAndClosingAtRestAndDuringACommand)
{
    // The literal is joined to the macro at compile time, so the macro must itself be a string
    // literal. A real workbook is needed because two of the cases run the command to its end.
    const std::filesystem::path example = SOMVARA_PROGRAM_DIR "/examples/pavyzdys.xlsx";
    const std::string refused = "Programos negalima uždaryti, kol formuojama deklaracija";
    struct Case {
        const char* what;
        bool duringCommand;
        bool esc;  // false: the window is asked to close
    };
    // Both actions are tried at rest and during a command, as the command changes the meaning of
    // each.
    for (const Case c : {Case{"Esc at rest", false, true}, Case{"close at rest", false, false},
                         Case{"Esc during a command", true, true}, Case{"close during a command", true, false}}) {
        Program program;
        program.Write("asmenys.txt", "UAB Alfa;123456789\r\n");
        MainWindow& window = program.Start();
        FakeFrontEnd& front = program.front;
        front.fileAnswers.push_back(example);
        window.btn_openClick();
        // Only FormCloseQuery changes this, so it stays true in the Esc cases; the check on it
        // below allows for that.
        bool mayClose = true;
        std::string statusAfterRefusal;
        const auto act = [&] {
            if (c.esc)
                window.EscapePressed();
            else
                mayClose = window.FormCloseQuery();
        };
        if (c.duringCommand) {
            bool acted = false;
            // The hook has to be called at least twice during the command: the first call acts,
            // and a later one reads the status that followed. The flag is set before acting, so a
            // call nested in the action cannot act again. The hook refers to locals of this block,
            // so it is meant to run only within the click below.
            front.whilePending = [&] {
                if (!acted) {
                    acted = true;
                    act();
                } else if (statusAfterRefusal.empty()) {
                    statusAfterRefusal = front.captions[Control::lb_action];
                }
            };
            window.btn_gpm312Click();
        } else {
            act();
        }

        // at rest Esc closes and so may the window; a command keeps it, and Esc clears the workbook
        EXPECT_EQ(front.closed, c.esc && !c.duringCommand) << c.what;
        EXPECT_EQ(mayClose, c.esc || !c.duringCommand) << c.what;
        // The workbook is lost in one case of the four, Esc during a command. A refused close
        // leaves it chosen.
        EXPECT_EQ(window.ChosenWorkbook().has_value(), !(c.esc && c.duringCommand)) << c.what;
        if (!c.duringCommand)
            continue;
        // the command runs to its end and writes the declaration all the same
        EXPECT_TRUE(std::filesystem::exists(program.folder / "formos" / "GPM312.ffdata")) << c.what;
        // Read after the command has returned, so this is its final text; it must begin with the
        // success message and no longer carry the refusal.
        const std::string outcome = front.captions[Control::lb_action];
        EXPECT_EQ(outcome.rfind("Deklaracija įrašyta: ", 0), 0u) << outcome;
        EXPECT_EQ(outcome.find(refused), std::string::npos) << outcome;
        if (c.esc)
            continue;
        // the reason stays beside the command's own texts, which go on changing
        const auto& shown = front.actionCaptions;
        const auto first = std::find_if(shown.begin(), shown.end(), [&](const std::string& text) {
            return text.find(refused) != std::string::npos;
        });
        // The search below starts one past this position, which would lie outside the list if
        // nothing had been found.
        ASSERT_NE(first, shown.end());
        EXPECT_NE(statusAfterRefusal.find(refused), std::string::npos) << statusAfterRefusal;
        // The last caption is left out because it is the outcome. The text must differ from the
        // first one found, so the same caption set twice does not count as the command's text
        // moving on.
        const auto later = std::find_if(first + 1, shown.end() - 1, [&](const std::string& text) {
            return text != *first && text.find(refused) != std::string::npos;
        });
        EXPECT_NE(later, shown.end() - 1) << "only one text carried the reason";
    }
}

// The index returned by sorting drives both the selection and the stored setting. Delta added to
// Beta and Gama lands between them, so index 1 is selected and asmuo=1 is written.
TEST(MainWindowPayers, AddingWritesSortsAndSelectsTheNewPayer)
{
    struct Case {
        const char* what;
        std::string before;  // empty: no payer file
        PayerEntry entered;
        std::string after;
        int selected;
        const char* code;
    };
    // In the last case the stored line A;B;5 is read back as fields: the name is A and the code is
    // the second field, B, not the 5 that was entered.
    const Case cases[] = {
        {"first payer", "", {"UAB Alfa", "123"}, "UAB Alfa;123\r\n", 0, "123"},
        // the new payer is selected wherever it sorts, and stays chosen at the next start
        {"sorts first",
         "UAB Beta;2\r\nUAB Gama;3\r\n",
         {"UAB Alfa", "1"},
         "UAB Alfa;1\r\nUAB Beta;2\r\nUAB Gama;3\r\n",
         0,
         "1"},
        {"sorts between",
         "UAB Beta;2\r\nUAB Gama;3\r\n",
         {"UAB Delta", "4"},
         "UAB Beta;2\r\nUAB Delta;4\r\nUAB Gama;3\r\n",
         1,
         "4"},
        {"case ignored", "Beta;2\r\n", {"alfa", "1"}, "alfa;1\r\nBeta;2\r\n", 0, "1"},
        {"a ; in the name splits it", "", {"A;B", "5"}, "A;B;5\r\n", 0, "B"},
    };
    for (const Case& c : cases) {
        Program program;
        // Without a file the case also shows that adding creates the list.
        if (!c.before.empty())
            program.Write("asmenys.txt", c.before);
        MainWindow& window = program.Start();
        program.front.payerAnswers.push_back(c.entered);
        window.btn_newClick();
        // The dialog for a new payer opens with both fields empty, whichever payer is selected.
        EXPECT_EQ(program.front.payersShown.at(0), PayerEntry{}) << c.what;
        EXPECT_EQ(program.Read("asmenys.txt"), c.after) << c.what;
        EXPECT_EQ(program.Selected(), c.selected) << c.what;
        EXPECT_EQ(program.Code(), c.code) << c.what;
        // No settings existed before, so section and key are created here with CR LF line ends.
        EXPECT_EQ(program.Settings(), "[NUSTATYMAI]\r\nasmuo=" + std::to_string(c.selected) + "\r\n") << c.what;
        EXPECT_TRUE(program.front.messages.empty()) << c.what;
    }
}

// The stored index picks the line, the dialog opens with that payer's fields, and the selection
// follows the line after sorting. Renaming B to D moves it from index 1 to index 2.
TEST(MainWindowPayers, EditingReplacesTheSelectedLine)
{
    struct Case {
        const char* what;
        int selected;
        PayerEntry shown;
        // An empty optional stands for a cancelled dialog, unlike an entry with empty fields.
        std::optional<PayerEntry> entered;  // none: cancelled
        std::string after;
        int selectedAfter;
    };
    const std::string three = "A;1\r\nB;2\r\nC;3\r\n";
    const Case cases[] = {
        {"confirmed unchanged", 1, {"B", "2"}, PayerEntry{"B", "2"}, three, 1},
        {"renamed to sort last", 1, {"B", "2"}, PayerEntry{"D", "2"}, "A;1\r\nC;3\r\nD;2\r\n", 2},
        {"cancelled", 1, {"B", "2"}, std::nullopt, three, 1},
        {"payer without code", 0, {"A", ""}, PayerEntry{"A", "4"}, "A;4\r\nB;2\r\nC;3\r\n", 0},
    };
    for (const Case& c : cases) {
        Program program;
        // Index 0 is used by the case without a code, so only there does the first line lack one;
        // the dialog then shows an empty code.
        program.Write("asmenys.txt", c.selected == 0 ? "A\r\nB;2\r\nC;3\r\n" : three);
        program.Write("_nustatymai.ini", "[NUSTATYMAI]\r\nasmuo=" + std::to_string(c.selected) + "\r\n");
        MainWindow& window = program.Start();
        program.front.payerAnswers.push_back(c.entered);
        window.btn_koreguotiClick();
        // Comparing with a list of one also checks that the dialog was shown exactly once.
        EXPECT_EQ(program.front.payersShown, std::vector{c.shown}) << c.what;
        if (c.entered) {
            EXPECT_EQ(program.Read("asmenys.txt"), c.after) << c.what;
        }
        EXPECT_EQ(program.Selected(), c.selectedAfter) << c.what;
        EXPECT_TRUE(program.front.messages.empty()) << c.what;
    }
}

TEST(MainWindowPayers, EditingAListChangedBehindTheWindowChangesNothing)
{
    Program program;
    program.Write("asmenys.txt", "A;1\r\nB;2\r\nC;3\r\n");
    program.Write("_nustatymai.ini", "[NUSTATYMAI]\r\nasmuo=1\r\n");
    MainWindow& window = program.Start();
    // The new line takes index 1, where the window still believes B to be. An edit by index alone
    // would overwrite Aa.
    const std::string inserted = "A;1\r\nAa;5\r\nB;2\r\nC;3\r\n";
    program.Write("asmenys.txt", inserted);
    program.front.payerAnswers.push_back(PayerEntry{"Bb", "9"});
    window.btn_koreguotiClick();
    // The entry Bb;9 must reach no line: the file stays byte for byte as the other program left
    // it.
    EXPECT_EQ(program.Read("asmenys.txt"), inserted);
    ASSERT_EQ(program.front.messages.size(), 1u);
    EXPECT_EQ(program.front.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(program.front.messages[0].text, "Mokėtojų sąrašas pasikeitė. Sąrašas atnaujintas – pakartokite veiksmą.");
    // the shown payer is found where it went
    EXPECT_EQ(program.Selected(), 2);
    EXPECT_EQ(program.Code(), "2");
}

TEST(MainWindowPayers, ChangeReloadsTheListAndStoresTheSelection)
{
    Program program;
    program.Write("asmenys.txt", kThreePayers);
    // The comment line and the second key are there to show that storing the selection changes one
    // value and leaves the rest of the file alone.
    program.Write("_nustatymai.ini", "; kept\r\n[NUSTATYMAI]\r\nasmuo=0\r\nkitas=x\r\n");
    MainWindow& window = program.Start();
    // the file gained a line at the end since start; choosing the third payer shows it
    program.Write("asmenys.txt", kThreePayers + "UAB Delta;444\r\n");
    program.front.Choose(Control::cb_asmuo, 2);
    window.cb_asmuoChange();
    // The fourth entry can only come from reading the file again, since the window started with
    // three.
    EXPECT_EQ(program.front.lists[Control::cb_asmuo].size(), 4u);
    EXPECT_EQ(program.Selected(), 2);
    EXPECT_EQ(program.Code(), "333");
    EXPECT_EQ(program.Settings(), "; kept\r\n[NUSTATYMAI]\r\nasmuo=2\r\nkitas=x\r\n");

    // a change of the year stores the same payer again
    std::filesystem::remove(program.folder / "_nustatymai.ini");
    // The year and the payer share one handler. Removing the settings file first makes the second
    // write visible, and the index in it must still be the payer's 2, not the year's 0.
    program.front.Choose(Control::dt_metai, 0);
    window.cb_asmuoChange();
    EXPECT_EQ(program.Selected(), 2);
    EXPECT_EQ(program.Settings(), "[NUSTATYMAI]\r\nasmuo=2\r\n");
    EXPECT_TRUE(program.front.messages.empty());
}

// Each failure gives one error naming the file, and no selection is stored. Adding to a deleted
// list is not among the cases because that creates the file anew.
TEST(MainWindowPayers, FileFailuresAreReportedAndLoseNothing)
{
    struct Case {
        const char* what;
        bool edit;
        // A folder under the file's name can be neither read nor replaced as a file, and this
        // holds without relying on permissions, which root would bypass.
        bool folderInItsPlace;  // false: the file is deleted
    };
    const Case cases[] = {
        {"add, unreadable", false, true},
        {"edit, unreadable", true, true},
        {"edit, deleted", true, false},
    };
    for (const Case& c : cases) {
        Program program;
        program.Write("asmenys.txt", "A;1\r\n");
        // The window starts on a good list and so has a payer selected; the file is taken away
        // only afterwards.
        MainWindow& window = program.Start();
        std::filesystem::remove(program.folder / "asmenys.txt");
        if (c.folderInItsPlace)
            std::filesystem::create_directory(program.folder / "asmenys.txt");
        program.front.payerAnswers.push_back(PayerEntry{"UAB Alfa", "1"});
        c.edit ? window.btn_koreguotiClick() : window.btn_newClick();
        ASSERT_EQ(program.front.messages.size(), 1u) << c.what;
        EXPECT_EQ(program.front.messages[0].kind, MessageKind::Error) << c.what;
        EXPECT_NE(program.front.messages[0].text.find((program.folder / "asmenys.txt").string()), std::string::npos)
            << program.front.messages[0].text;
        EXPECT_EQ(std::filesystem::is_directory(program.folder / "asmenys.txt"), c.folderInItsPlace) << c.what;
        EXPECT_FALSE(std::filesystem::exists(program.folder / "_nustatymai.ini")) << c.what;
    }
}

TEST(MainWindowPayers, UnwritableSettingsAreReported)
{
    Program program;
    program.Write("asmenys.txt", kThreePayers);
    // The folder blocks both reading and writing the settings. The single message expected below
    // therefore also shows that the start passes over it silently.
    std::filesystem::create_directory(program.folder / "_nustatymai.ini");
    MainWindow& window = program.Start();
    program.front.Choose(Control::cb_asmuo, 1);
    window.cb_asmuoChange();
    // the list is reloaded first
    EXPECT_EQ(program.Selected(), 1);
    ASSERT_EQ(program.front.messages.size(), 1u);
    EXPECT_EQ(program.front.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(program.front.messages[0].text,
              "Nepavyko įrašyti nustatymų į failą " + (program.folder / "_nustatymai.ini").string());
    // The detail comes from the failed write and its wording may vary, so it is only required to
    // be there.
    EXPECT_FALSE(program.front.messages[0].detail.empty());
}

}  // namespace
