/*
 * Checks the wizard's rules without opening a real window. The fake front end and the fake system
 * write into one shared log, so a test can compare the order of window steps and removal steps.
 * Tests start from a fresh Program, set scripted answers and hooks, make a click or close call,
 * and then read the log, captions and texts. Hooks have to be set first, because btn_nextClick
 * runs the removal and the final window's modal wait before it returns; clicks in between can only
 * come from whilePending or whileModal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_system.h"
#include "fake_wizard_front_end.h"
#include "uninstall/wizard.h"

namespace somvara::uninstall {
namespace {

using ::testing::ElementsAre;
using testing::FakeSystem;
using testing::FakeWizardFrontEnd;
using ::testing::IsEmpty;

// The fake puts the name of the asking window in front, so tests compare with "frm_1: " or
// "frm_uninstall: " plus this text.
const std::string kQuestion = "Atšaukti \"Somvara\" pašalinimą?";
const std::string kMakerMenu = "rmdir /home/u/.local/share/applications/Orvenda/";

// the uninstaller as main() builds it, its three windows created in order, over a recording system
struct Program {
    // Members are initialised in the order of declaration: removal and front are built from
    // system, wizard from both of them, so the order has to stay.
    FakeSystem system;
    Removal removal{system, PosixNames()};
    FakeWizardFrontEnd front{system.log};
    Wizard wizard{removal, front};

    Program()
    {
        // FormCreate comes before the first Show, in the order in which the windows are created.
        for (const Window window : {Window::frm_1, Window::frm_uninstall, Window::frm_end})
            wizard.FormCreate(window);
        front.Show(Window::frm_1);
        // Drops what the setup recorded, so that a test sees only what its own calls cause. The
        // welcome window's cancel test relies on this when it expects an empty log.
        system.log.clear();
    }
    // Compares whole entries, path included. It reads the log as it stands, so a hook can also use
    // it halfway through the removal.
    bool Logged(const std::string& call) const
    {
        return std::find(system.log.begin(), system.log.end(), call) != system.log.end();
    }
    // where the wizard's own steps stand among the removal's
    std::vector<std::string> WindowSteps() const
    {
        std::vector<std::string> steps;
        // rfind with position 0 can match only at the start, so it works as a prefix test. "modal"
        // has no blank after it and therefore takes both "modal frm_end" and "modal ended
        // frm_end"; of the status entries only the closing one is kept.
        for (const std::string& call : system.log)
            if (call.rfind("show ", 0) == 0 || call.rfind("hide ", 0) == 0 || call.rfind("modal", 0) == 0 ||
                call == "terminate" || call == "interpreter" || call == "status Pabaiga")
                steps.push_back(call);
        return steps;
    }
};

TEST(UninstallWizard, WindowsGetTheTitleInTheirCaptionsAndLabels)
{
    // No click is needed: the texts are in place once the constructor has run.
    Program p;
    EXPECT_EQ(p.front.captions[Window::frm_1], "\"Somvara\" pašalinimas");
    // two blanks in the progress window's caption
    EXPECT_EQ(p.front.captions[Window::frm_uninstall], "\"Somvara\"  pašalinimas");
    EXPECT_EQ(p.front.captions[Window::frm_end], "\"Somvara\" pašalinimas");
    EXPECT_EQ(p.front.texts[Label::lb_1], "\"Somvara\"");
    EXPECT_EQ(p.front.texts[Label::lb_2], "\"Somvara\"");
    EXPECT_EQ(p.front.texts[Label::lb_pav1], "Programos \"Somvara\" pašalinimas");
    EXPECT_EQ(p.front.texts[Label::lb_pav2], "Palaukite, kol bus pašalinta programa \"Somvara\" -");
    EXPECT_EQ(p.front.texts[Label::lb_end1], "\"Somvara\"");
}

TEST(UninstallWizard, CancelOnTheWelcomeWindowAsksAndEndsOnlyOnYes)
{
    struct Case {
        const char* what;
        bool closeBox;
        bool yes;
    };
    for (const Case c : {Case{"Atšaukti, No", false, false}, Case{"Atšaukti, Yes", false, true},
                         Case{"close box, No", true, false}, Case{"close box, Yes", true, true}}) {
        Program p;
        p.front.answers = {c.yes};
        // Stays false for the button, whose handler returns nothing to test; only the close box
        // reports whether the window may close.
        bool closes = false;
        if (c.closeBox)
            closes = p.wizard.FormClose(Window::frm_1);
        else
            p.wizard.btn_cancelClick(Window::frm_1);
        EXPECT_THAT(p.front.asked, ElementsAre("frm_1: " + kQuestion)) << c.what;
        EXPECT_EQ(p.front.terminated, c.yes) << c.what;
        // No keeps the welcome window open
        EXPECT_EQ(closes, c.closeBox && c.yes) << c.what;
        // Holds after Yes too: the wizard asks the program to terminate but does not hide the
        // window itself.
        EXPECT_TRUE(p.front.Visible(Window::frm_1)) << c.what;
        // nothing was touched, either way
        if (c.yes)
            EXPECT_THAT(p.system.log, ElementsAre("terminate")) << c.what;
        else
            EXPECT_THAT(p.system.log, IsEmpty()) << c.what;
    }
}

TEST(UninstallWizard, ToliauRemovesInTheProgressWindowThenTheFinalWindowWaits)
{
    Program p;
    p.front.whileModal = [&] { p.wizard.btn_closeClick(); };
    p.wizard.btn_nextClick();
    // Each following window is shown before the previous one is hidden. "interpreter" and
    // "terminate" stand between the two modal entries because the hook's click is handled while
    // the final window is still waiting.
    EXPECT_THAT(p.WindowSteps(),
                ElementsAre("show frm_uninstall", "hide frm_1", "status Pabaiga", "show frm_end", "hide frm_uninstall",
                            "modal frm_end", "interpreter", "terminate", "modal ended frm_end"));
    EXPECT_EQ(p.system.started.size(), 1u);
    EXPECT_TRUE(p.front.asked.empty());
}

TEST(UninstallWizard, TheFinalWindowSaysWhichOfTheUsersFilesStayedAndWhere)
{
    // Folders carry a trailing slash in the sentence; with nothing kept the sentence is empty.
    EXPECT_EQ(KeptSentence("/opt/S", {"asmenys.txt", "formos/"}),
              "Jūsų failai palikti aplanke /opt/S: asmenys.txt, formos/.");
    EXPECT_EQ(KeptSentence("/opt/S", {}), "");

    Program p;
    // The flag marks a folder: {"sablonas", true} appears as "sablonas/". The file Somvara is not
    // named in the expected sentence, so it does not count as the user's.
    p.system.folders["/opt/Orvenda/Somvara"] = {{"asmenys.txt", false}, {"sablonas", true}, {"Somvara", false}};
    p.wizard.btn_nextClick();
    EXPECT_EQ(p.front.texts[Label::lb_kept],
              "Jūsų failai palikti aplanke /opt/Orvenda/Somvara: asmenys.txt, sablonas/.");
}

TEST(UninstallWizard, EveryWayOfClosingTheFinalWindowDeletesTheUninstallerOnce)
{
    struct Case {
        const char* what;
        std::vector<bool> closes;  // true: the window is closed, false: "Baigta"
    };
    const Case cases[] = {
        {"Baigta", {false}},
        {"closed", {true}},
        {"Baigta, then closed", {false, true}},
        {"closed, then Baigta", {true, false}},
        {"Baigta twice", {false, false}},
    };
    for (const Case& c : cases) {
        Program p;
        bool mayClose = true;
        // Runs the whole sequence inside one modal wait. "Baigta, then closed" calls
        // btn_closeClick and then FormClose, and still only one program may be started.
        p.front.whileModal = [&] {
            for (const bool close : c.closes) {
                if (close)
                    mayClose = p.wizard.FormClose(Window::frm_end) && mayClose;
                else
                    p.wizard.btn_closeClick();
            }
        };
        p.wizard.btn_nextClick();
        EXPECT_EQ(p.system.started.size(), 1u) << c.what;
        EXPECT_TRUE(mayClose) << c.what;
        EXPECT_TRUE(p.front.terminated) << c.what;
    }
}

TEST(UninstallWizard, CancelDuringTheRemovalLetsItRunToItsEnd)
{
    for (const bool yes : {false, true}) {
        Program p;
        p.front.answers = {yes};
        // The hook can run more than once during a removal; without this flag a later run would
        // click again and ask a second question.
        bool clicked = false;
        // the click is handled where the removal lets pending events through, after the files went
        p.front.whilePending = [&] {
            if (!clicked && p.Logged("list /opt/Orvenda/Somvara")) {
                clicked = true;
                p.wizard.btn_cancelClick(Window::frm_uninstall);
            }
        };
        // Needed for No only, where the final window waits for a click; after Yes there is no
        // modal wait and the hook is not reached.
        p.front.whileModal = [&] { p.wizard.btn_closeClick(); };
        p.wizard.btn_nextClick();
        EXPECT_THAT(p.front.asked, ElementsAre("frm_uninstall: " + kQuestion)) << yes;
        // the removal tests for no cancellation: its last step ran
        EXPECT_TRUE(p.Logged(kMakerMenu)) << yes;
        // Yes: the program ends without the final window waiting and without deleting itself
        EXPECT_EQ(p.Logged("modal frm_end"), !yes) << yes;
        EXPECT_EQ(p.system.started.size(), yes ? 0u : 1u) << yes;
        EXPECT_FALSE(p.front.Visible(Window::frm_uninstall)) << yes;
        EXPECT_TRUE(p.front.terminated) << yes;
    }
}

TEST(UninstallWizard, TheProgressWindowCannotBeClosed)
{
    Program p;
    // A Yes lies ready, so a question asked by mistake would also show up as a termination.
    p.front.answers = {true};
    EXPECT_FALSE(p.wizard.FormClose(Window::frm_uninstall));
    EXPECT_TRUE(p.front.asked.empty());
    EXPECT_FALSE(p.front.terminated);
}

}  // namespace
}  // namespace somvara::uninstall
