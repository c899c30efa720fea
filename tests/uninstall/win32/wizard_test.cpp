/*
 * Drives the Win32 wizard windows with real window messages over a fake system, and checks what
 * they show and what the removal asked of that system. Program builds the windows; its Run starts
 * a case from a timer inside the application's message loop, and a watchdog timer ends a loop that
 * does not quit by itself. Answers takes the place of the cancel question's message box, and
 * WhenShown lets a case act once a window has become visible. What holds only in the middle of a
 * removal is caught in the fake system's onCall hook and compared after the loop has ended.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "fake_system.h"
#include "uninstall/win32/application.h"
#include "uninstall/win32/frm_1.h"
#include "uninstall/win32/frm_end.h"
#include "uninstall/win32/frm_uninstall.h"
#include "uninstall/win32/question.h"
#include "win32/form.h"

namespace somvara::uninstall {
namespace {

using win32::FindNamedControl;
using win32::WindowText;

// The watchdog's exit code. It differs from the 0 of a normal end, so a case can tell a loop that
// was cut off from one that quit.
constexpr int kStillRunning = 99;
const std::string kInstallDir = "C:\\Orvenda\\Somvara";
// The call the fake system reports when the install folder is listed; cases use it as a fixed
// point in the middle of the removal.
const std::string kListInstallDir = "list " + kInstallDir;

// Answers the cancel question in place of the message box, and counts what was asked.
struct Answers {
    // Read at the moment the question is asked, so a case can set it after construction.
    bool yes = false;
    int asked = 0;
    std::string lastText;
    HWND lastOwner = nullptr;

    Answers()
    {
        // The handler keeps a pointer to this object. The object must therefore stay where it is,
        // and the destructor has to take the handler away before the object is gone.
        AnswerQuestionsWith([this](HWND owner, const std::string& text) {
            ++asked;
            lastText = text;
            lastOwner = owner;
            return yes;
        });
    }
    ~Answers() { AnswerQuestionsWith(nullptr); }
};

// Actions run by thread timers from inside whatever message loop is running.
class Timers {
public:
    // The map is shared by all Timers objects, so this ends every pending timer, not only those
    // set through this object. The watchdog of a case that ended in time is still pending here,
    // and would otherwise quit the loop of a later case.
    ~Timers()
    {
        for (const auto& [id, action] : Actions())
            KillTimer(nullptr, id);
        Actions().clear();
    }
    // every `ms` until the action returns true
    void Every(UINT ms, std::function<bool()> action)
    {
        // Without a window the system chooses the timer's id and returns it; that id is the key by
        // which Fire finds the action.
        Actions()[SetTimer(nullptr, 0, ms, &Timers::Fire)] = std::move(action);
    }

private:
    // A timer callback is given the id but no pointer of the caller's, so the actions live in one
    // static map that Fire can reach.
    static std::map<UINT_PTR, std::function<bool()>>& Actions()
    {
        static std::map<UINT_PTR, std::function<bool()>> all;
        return all;
    }
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD)
    {
        // KillTimer does not take back a timer message that is already queued, so an id without an
        // action is ignored.
        auto found = Actions().find(id);
        if (found == Actions().end())
            return;
        // a copy: the action may run a message loop that fires this timer again
        auto action = found->second;
        // The timer goes on while its action runs. If a nested run has already returned true and
        // erased the entry, erasing by id here finds nothing and does no harm.
        if (action()) {
            KillTimer(nullptr, id);
            Actions().erase(id);
        }
    }
};

// the uninstaller as wWinMain builds it, over a recording system
struct Program {
    // The members are built in this order because each takes one above it: the removal the system,
    // the application the removal, the windows the application.
    testing::FakeSystem system;
    Removal removal{system, WindowsNames()};
    Application application{removal};
    Tfrm_1 frm_1{application};
    Tfrm_uninstall frm_uninstall{application};
    Tfrm_end frm_end{application};
    // Declared last and so destroyed first: pending actions refer to the windows above and must go
    // before them.
    Timers timers;

    Program()
    {
        system.self = kInstallDir + "\\uninstall.exe";
        // The removal deletes the file and leaves the subfolder, which the final window then names
        // as kept.
        system.folders[kInstallDir] = {{"Somvara.exe", false}, {"formos", true}};
        // Create leaves the windows hidden; a case shows the one it starts from.
        frm_1.Create();
        frm_uninstall.Create();
        frm_end.Create();
    }
    // This body runs before the members are destroyed, so the windows that leftover messages are
    // meant for still exist.
    ~Program()
    {
        // what the windows left, a quit request included, so the next case starts clean
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    // runs the program's message loop as wWinMain does; the watchdog ends one that does not
    // end by itself
    int Run(std::function<void()> start, UINT watchdogMs = 10000)
    {
        // The start action runs from a timer so that it comes only after application.Run has
        // entered its loop. Returning true makes it run once.
        timers.Every(1, [start] {
            start();
            return true;
        });
        // The quit code becomes the result of application.Run, which is how kStillRunning reaches
        // the case.
        timers.Every(watchdogMs, [] {
            PostQuitMessage(kStillRunning);
            return true;
        });
        return application.Run();
    }
    void WhenShown(WizardForm& form, std::function<void()> action)
    {
        // Looks every 10 ms whether the form is visible, and runs the action once. The form is
        // held by reference and must outlive the timer. Timers fire only while messages are being
        // dispatched, so this is set up before Run.
        timers.Every(10, [&form, action] {
            if (!IsWindowVisible(form.handle()))
                return false;
            action();
            return true;
        });
    }
};

HWND Control(WizardForm& form, const char* name)
{
    // A missing control fails the case without stopping it, because ASSERT cannot return from a
    // function that has a value; the caller goes on with the null handle.
    const HWND control = FindNamedControl(form.handle(), name);
    EXPECT_NE(control, nullptr) << form.objectName() << "." << name;
    return control;
}

// Enter as the message loop gets it from the keyboard, for the control with the focus
void PressEnter()
{
    const HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    // Posted rather than sent: a sent message would go straight to the control's window procedure
    // and skip the message loop.
    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
}

// Posted, so the caller goes on at once and the click is handled when messages are next fetched.
// That lets a case click from inside a call the removal makes.
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// what the close box and Alt+F4 send
void CloseFromCaptionBar(WizardForm& form) { PostMessageW(form.handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }

int Progress(Program& p)
{
    // PBM_GETPOS gives the position in the bar's own range, not in pixels: 0 in a new window, 100
    // once the removal is through.
    return static_cast<int>(SendMessageW(Control(p.frm_uninstall, "ProgressBar1"), PBM_GETPOS, 0, 0));
}

std::size_t Count(const std::vector<std::string>& log, const std::string& call)
{
    // Compares whole log lines, so the same call with a longer path is not counted.
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), call));
}

TEST(UninstallWizardWin32, EveryControlShowsItsText)
{
    Program p;
    const std::string title = "\"Somvara\"";
    // The captions are compared as the window text holds them: an ampersand marks the access key
    // and is still there, and blanks at either end count.
    const struct {
        WizardForm& form;
        const char* control;
        std::string text;
    } cases[] = {
        {p.frm_1, "Label1", "Programos"},
        {p.frm_1, "lb_1", title},
        {p.frm_1, "Label2", "šalinimas"},
        {p.frm_1, "Label3", "Jei pageidaujate tęsti programos"},
        {p.frm_1, "lb_2", title},
        {p.frm_1, "Label4", "šalinimo procesą, spauskite mygtuką \"Toliau\""},
        {p.frm_1, "btn_next", "&Toliau "},
        {p.frm_1, "btn_cancel", " &Atšaukti"},
        {p.frm_uninstall, "lb_pav1", "Programos \"Somvara\" pašalinimas"},
        {p.frm_uninstall, "Label2", "Programos komponentų šalinimas."},
        {p.frm_uninstall, "lb_pav2", "Palaukite, kol bus pašalinta programa \"Somvara\" -"},
        {p.frm_uninstall, "Label4", "tai gali trukti keletą minučių."},
        {p.frm_uninstall, "Label5", "Būsena:"},
        {p.frm_uninstall, "lb_info", "lb_info"},
        {p.frm_uninstall, "btn_cancel", " &Atšaukti"},
        {p.frm_end, "Label1", "Programa"},
        {p.frm_end, "lb_end1", title},
        {p.frm_end, "Label2", "sėkmingai pašalinta"},
        {p.frm_end, "Label4", "Išeiti iš šalinimo programos,"},
        {p.frm_end, "Label3", "spauskite mygtuką \"Baigta\""},
        {p.frm_end, "BitBtn1", "&Baigta"},
        {p.frm_end, "btn_close", "&Baigta"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowText(Control(c.form, c.control)), c.text) << c.form.objectName() << "." << c.control;
}

TEST(UninstallWizardWin32, WindowsHaveTheirCaptionsSizesAndCaptionBarButtons)
{
    Program p;
    // The widths and heights below are unscaled; scale turns them into pixels of the current
    // screen, so the case does not depend on the display's scaling.
    const win32::Scale scale = win32::ScreenScale();
    const struct {
        WizardForm& form;
        std::string caption;
        int width, height;
        bool systemMenu, minimize;
    } cases[] = {
        // the progress window's caption has two blanks; without a system menu the caption bar
        // shows no buttons, so the window cannot be closed from it
        {p.frm_1, "\"Somvara\" pašalinimas", 629, 382, true, true},
        {p.frm_uninstall, "\"Somvara\"  pašalinimas", 584, 382, false, false},
        {p.frm_end, "\"Somvara\" pašalinimas", 629, 382, false, false},
    };
    for (const auto& c : cases) {
        const HWND window = c.form.handle();
        EXPECT_EQ(win32::ObjectName(window), c.form.objectName());
        EXPECT_EQ(WindowText(window), c.caption) << c.form.objectName();
        // The client area is compared because the outer size also takes in the caption bar and
        // borders, which differ between systems. Its left and top are 0, so right and bottom are
        // the width and height.
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, scale(c.width)) << c.form.objectName();
        EXPECT_EQ(client.bottom, scale(c.height)) << c.form.objectName();
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & WS_SYSMENU) != 0, c.systemMenu) << c.form.objectName();
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.minimize) << c.form.objectName();
        // Neither bit may be set: the windows can be neither maximized nor resized by their
        // border.
        EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << c.form.objectName();
        EXPECT_FALSE(IsWindowVisible(window)) << c.form.objectName();
    }
}

TEST(UninstallWizardWin32, DefaultButtonsFontsPicturesAndProgressBar)
{
    Program p;
    const win32::Scale scale = win32::ScreenScale();
    const auto isDefault = [](HWND button) {
        // The button type is a number in the low bits, not a flag of its own, so the other style
        // bits are masked off before comparing. BS_PUSHBUTTON is 0 there and BS_DEFPUSHBUTTON is
        // 1.
        return (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    EXPECT_TRUE(isDefault(Control(p.frm_1, "btn_next")));
    EXPECT_FALSE(isDefault(Control(p.frm_1, "btn_cancel")));
    EXPECT_TRUE(isDefault(Control(p.frm_end, "BitBtn1")));
    // btn_close has to exist yet take up no height, so it cannot be seen.
    RECT hidden;
    GetWindowRect(Control(p.frm_end, "btn_close"), &hidden);
    EXPECT_EQ(hidden.bottom - hidden.top, 0);

    const auto font = [](HWND control) {
        // Zeroed so that a control without a font, for which WM_GETFONT gives null, fails the
        // checks below instead of handing them garbage.
        LOGFONTW description = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof description, &description);
        return description;
    };
    const LOGFONTW text = font(Control(p.frm_1, "Label3"));
    EXPECT_STREQ(text.lfFaceName, L"Arial");
    // A negative lfHeight asks for a character height rather than a cell height; at a scale of 1
    // the text must have exactly -12.
    EXPECT_EQ(text.lfHeight, -scale(12));
    EXPECT_EQ(text.lfWeight, FW_NORMAL);
    for (WizardForm* form : {static_cast<WizardForm*>(&p.frm_1), static_cast<WizardForm*>(&p.frm_end)}) {
        const LOGFONTW heading = font(Control(*form, "Label2"));
        EXPECT_STREQ(heading.lfFaceName, L"Arial");
        EXPECT_EQ(heading.lfHeight, -scale(16));
        EXPECT_EQ(heading.lfWeight, FW_BOLD);
    }

    const auto size = [](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        // GetWindowRect gives screen coordinates, so only the differences say anything about the
        // control's size.
        return std::pair{static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
    };
    EXPECT_EQ(size(Control(p.frm_1, "Image1")), std::pair(scale(181), scale(342)));
    EXPECT_EQ(size(Control(p.frm_end, "Image1")), std::pair(scale(181), scale(342)));
    EXPECT_EQ(size(Control(p.frm_uninstall, "Image2")), std::pair(scale(35), scale(36)));
    // each picture is there, not an empty frame
    for (const auto& [form, name] :
         {std::pair<WizardForm*, const char*>{&p.frm_1, "Image1"}, {&p.frm_uninstall, "Image2"}})
        EXPECT_NE(SendMessageW(Control(*form, name), STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << name;
    EXPECT_EQ(size(Control(p.frm_uninstall, "ProgressBar1")), std::pair(scale(443), scale(16)));
    EXPECT_EQ(Progress(p), 0);
}

// What the window paints behind its controls, read back from a bitmap it painted into.
COLORREF PaintedAt(WizardForm& form, int x, int y)
{
    const HWND window = form.handle();
    RECT client;
    GetClientRect(window, &client);
    const HDC screen = GetDC(window);
    const HDC canvas = CreateCompatibleDC(screen);
    // Made to match the window's context: a bitmap made to match the fresh memory context would be
    // monochrome and lose the colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ previous = SelectObject(canvas, bitmap);
    // WM_ERASEBKGND carries the device context to fill in its wParam, so even a hidden window can
    // be made to paint into the bitmap.
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas), 0);
    const COLORREF colour = GetPixel(canvas, x, y);
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(canvas, previous);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    ReleaseDC(window, screen);
    return colour;
}

TEST(UninstallWizardWin32, WhiteWindowsOverAButtonBandAndGlyphsBesideTheirCaptions)
{
    Program p;
    const win32::Scale scale = win32::ScreenScale();
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // On a system with white button faces the band could not be told from the rest, so the case
    // stops here.
    ASSERT_NE(face, white);
    // the welcome and final windows are white down to the 41 pixels of the button band
    for (WizardForm* form : {static_cast<WizardForm*>(&p.frm_1), static_cast<WizardForm*>(&p.frm_end)}) {
        // The windows are 382 high, and 382 - 41 = 341. At a scale of 1 row 340 is thus the last
        // white one, and row 342 lies inside the band.
        EXPECT_EQ(PaintedAt(*form, scale(400), scale(340)), white) << form->objectName();
        EXPECT_EQ(PaintedAt(*form, scale(400), scale(342)), face) << form->objectName();
    }
    EXPECT_EQ(PaintedAt(p.frm_uninstall, scale(400), scale(100)), face);

    const auto glyphAlignment = [](HWND button) {
        BUTTON_IMAGELIST layout = {};
        SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&layout));
        // -1 stands for a button without an image list. The null test is needed because
        // BUTTON_IMAGELIST_ALIGN_LEFT is 0, so a layout left at zero would pass for a glyph on the
        // left.
        return layout.himl == nullptr ? -1 : static_cast<int>(layout.uAlign);
    };
    EXPECT_EQ(glyphAlignment(Control(p.frm_1, "btn_next")), BUTTON_IMAGELIST_ALIGN_RIGHT);
    EXPECT_EQ(glyphAlignment(Control(p.frm_1, "btn_cancel")), BUTTON_IMAGELIST_ALIGN_LEFT);
    EXPECT_EQ(glyphAlignment(Control(p.frm_uninstall, "btn_cancel")), BUTTON_IMAGELIST_ALIGN_LEFT);
    EXPECT_EQ(glyphAlignment(Control(p.frm_end, "BitBtn1")), -1);
}

// One way of cancelling and the answer given to it. closeBox picks the caption bar's close command
// instead of btn_cancel, and name ends up in the test's name.
struct CancelCase {
    const char* name;
    bool closeBox;
    bool yes;
};

class CancelOnWelcome : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelOnWelcome, AsksAndEndsOnlyOnYes)
{
    const CancelCase c = GetParam();
    Program p;
    Answers answers;
    answers.yes = c.yes;
    p.frm_1.Show();
    // Yes has to end the loop by itself and gets the full 10 seconds. After No the program goes
    // on, so the watchdog is the expected way out and comes after 500 ms.
    const int rc = p.Run(
        [&] {
            if (c.closeBox)
                CloseFromCaptionBar(p.frm_1);
            else
                Click(Control(p.frm_1, "btn_cancel"));
        },
        c.yes ? 10000 : 500);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(answers.lastText, "Atšaukti \"Somvara\" pašalinimą?");
    EXPECT_EQ(answers.lastOwner, p.frm_1.handle());
    EXPECT_EQ(rc, c.yes ? 0 : kStillRunning);
    // No keeps the welcome window; Yes ends the program without closing it
    EXPECT_TRUE(IsWindowVisible(p.frm_1.handle()));
    EXPECT_FALSE(IsWindowVisible(p.frm_uninstall.handle()));
    EXPECT_TRUE(p.system.log.empty());  // nothing was touched
}

INSTANTIATE_TEST_SUITE_P(UninstallWizardWin32, CancelOnWelcome,
                         // what each answer does is the wizard's rule; these show the button and the
                         // caption bar reach it
                         ::testing::Values(CancelCase{"AtsauktiYes", false, true},
                                           CancelCase{"CloseBoxNo", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UninstallWizardWin32, EnterGoesFromWelcomeThroughProgressToFinal)
{
    Program p;
    Answers answers;
    const HWND status = Control(p.frm_uninstall, "lb_info");
    bool progressShownAlone = false;
    int progressWhileListing = -1;
    std::string statusWhileListing;
    std::vector<std::string> statusSeen;
    // The hook is called from within the removal, so it sees the windows as they stand halfway,
    // which can no longer be seen once Run has returned.
    p.system.onCall = [&](const std::string& call) {
        statusSeen.push_back(WindowText(status));
        if (call != kListInstallDir)
            return;
        progressShownAlone = IsWindowVisible(p.frm_uninstall.handle()) && !IsWindowVisible(p.frm_1.handle()) &&
                             !IsWindowVisible(p.frm_end.handle());
        progressWhileListing = Progress(p);
        statusWhileListing = WindowText(status);
    };
    bool finalShownAlone = false;
    // Enter on the final window ends the wizard; without this action the loop would last until the
    // watchdog.
    p.WhenShown(p.frm_end, [&] {
        finalShownAlone = !IsWindowVisible(p.frm_uninstall.handle()) && !IsWindowVisible(p.frm_1.handle());
        EXPECT_EQ(GetFocus(), Control(p.frm_end, "BitBtn1"));
        PressEnter();
    });
    p.frm_1.Show();
    // "Toliau" is the default button: it has the focus when the window shows
    EXPECT_EQ(GetFocus(), Control(p.frm_1, "btn_next"));
    EXPECT_EQ(p.Run(PressEnter), 0);

    EXPECT_TRUE(progressShownAlone);
    // the status reads "lb_info" until the removal writes the first one
    ASSERT_FALSE(statusSeen.empty());
    EXPECT_EQ(statusSeen.front(), "lb_info");
    EXPECT_EQ(progressWhileListing, 50);
    EXPECT_EQ(statusWhileListing, "Pagrindinių failų šalinimas");
    EXPECT_TRUE(finalShownAlone);
    EXPECT_EQ(Progress(p), 100);
    EXPECT_EQ(WindowText(status), "Pabaiga");
    EXPECT_EQ(Count(p.system.log, "delete " + kInstallDir + "\\Somvara.exe"), 1u);
    // The one entry is the uninstaller's own deletion, asked for when the final window closes.
    EXPECT_EQ(p.system.started.size(), 1u);
    EXPECT_EQ(answers.asked, 0);
    // the final window names the user's folder that stayed, and where
    EXPECT_EQ(WindowText(Control(p.frm_end, "lb_kept")), "Jūsų failai palikti aplanke " + kInstallDir + ": formos\\.");
}

TEST(UninstallWizardWin32, ProgressStandsAtTenFiftyNinetyAndHundred)
{
    Program p;
    std::vector<int> positions;
    // the removal asks the system something after each step of the bar
    p.system.onCall = [&](const std::string& call) {
        // rfind with position 0 tests for a prefix. "self" matches twice, at 10 before the listing
        // and at 100 for the self-deletion, so four conditions give five positions.
        if (call == "shell Desktop" || call == kListInstallDir || call.rfind("delete C:\\Users", 0) == 0 ||
            call == "self")
            positions.push_back(Progress(p));
    };
    // Puts the desktop shortcut under C:\Users, so its deletion can be told by its path from those
    // in the install folder under C:\Orvenda.
    p.system.desktop = "C:\\Users\\u\\Desktop";
    p.WhenShown(p.frm_end, PressEnter);
    p.frm_1.Show();
    EXPECT_EQ(p.Run(PressEnter), 0);
    // Desktop, own path, listing, desktop shortcut; then the final window's self-deletion
    EXPECT_EQ(positions, (std::vector<int>{10, 10, 50, 90, 100}));
}

// The pair holds the button to click, empty for none, and whether the window is then sent
// WM_CLOSE.
class FinalWindow : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(FinalWindow, EveryWayOfClosingItDeletesTheUninstallerOnce)
{
    const auto [button, thenClose] = GetParam();
    Program p;
    p.WhenShown(p.frm_end, [&, button = std::string(button), thenClose = thenClose] {
        // what a click on the button tells its window; a button of no height cannot be clicked
        // with the mouse
        if (!button.empty()) {
            const HWND control = Control(p.frm_end, button.c_str());
            // The low word carries the control's id and the high word the notification. Sent
            // rather than posted, so the window has dealt with the click before the next step.
            SendMessageW(p.frm_end.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                         reinterpret_cast<LPARAM>(control));
        }
        if (thenClose)
            SendMessageW(p.frm_end.handle(), WM_CLOSE, 0, 0);
    });
    p.frm_1.Show();
    EXPECT_EQ(p.Run([&] { Click(Control(p.frm_1, "btn_next")); }), 0);
    EXPECT_EQ(p.system.started.size(), 1u);
    EXPECT_EQ(Count(p.system.log, "interpreter"), 1u);
}

INSTANTIATE_TEST_SUITE_P(UninstallWizardWin32, FinalWindow,
                         ::testing::Values(std::pair{"BitBtn1", false}, std::pair{"btn_close", false},
                                           std::pair{"", true}),
                         [](const auto& test) {
                             // Gives BitBtn1Clicked, btn_closeClicked and Closed. GoogleTest needs
                             // names that are unique and not empty, so the case without a button
                             // relies on the suffix.
                             const std::string button = test.param.first;
                             return (button.empty() ? std::string() : button + "Clicked") +
                                    (test.param.second ? "Closed" : "");
                         });

class CancelDuringRemoval : public ::testing::TestWithParam<bool> {};

TEST_P(CancelDuringRemoval, TheRemovalRunsToItsEndAndYesSkipsTheFinalWindow)
{
    const bool yes = GetParam();
    Program p;
    Answers answers;
    answers.yes = yes;
    p.system.onCall = [&](const std::string& call) {
        // the click waits until the removal lets pending messages through
        if (call == kListInstallDir)
            Click(Control(p.frm_uninstall, "btn_cancel"));
    };
    bool finalShown = false;
    // After Yes the final window does not come up, so this action stays pending and finalShown
    // keeps its false.
    p.WhenShown(p.frm_end, [&] {
        finalShown = true;
        PressEnter();
    });
    p.frm_1.Show();
    EXPECT_EQ(p.Run(PressEnter), 0);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(answers.lastOwner, p.frm_uninstall.handle());
    // the removal tests for no cancellation: its last step ran
    EXPECT_EQ(Count(p.system.log, "rmdir C:\\Users\\u\\Programs\\Orvenda\\"), 0u);
    EXPECT_EQ(Count(p.system.log, "rmdir " + p.system.programs + "\\Orvenda\\"), 1u);
    EXPECT_EQ(Progress(p), 100);
    EXPECT_EQ(finalShown, !yes);
    // The self-deletion hangs on the final window: where Yes skips that window, nothing is
    // started.
    EXPECT_EQ(p.system.started.size(), yes ? 0u : 1u);
}

// the progress window's button reaches the question while the removal runs; what No does is the
// wizard's rule
INSTANTIATE_TEST_SUITE_P(UninstallWizardWin32, CancelDuringRemoval, ::testing::Values(true),
                         [](const auto& test) { return std::string(test.param ? "Yes" : "No"); });

TEST(UninstallWizardWin32, TheProgressWindowCannotBeClosed)
{
    Program p;
    Answers answers;
    p.frm_uninstall.Show();
    // The caption bar's command, a bare WM_CLOSE and Escape must each leave the window up without
    // a question, so only the watchdog ends this loop.
    EXPECT_EQ(p.Run(
                  [&] {
                      CloseFromCaptionBar(p.frm_uninstall);
                      PostMessageW(p.frm_uninstall.handle(), WM_CLOSE, 0, 0);
                      PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
                  },
                  500),
              kStillRunning);
    EXPECT_TRUE(IsWindowVisible(p.frm_uninstall.handle()));
    EXPECT_EQ(answers.asked, 0);
}

TEST(UninstallWizardWin32, MissingWindowsAreCreatedWhenNeeded)
{
    testing::FakeSystem system;
    system.self = kInstallDir + "\\uninstall.exe";
    Removal removal(system, WindowsNames());
    Application application(removal);
    Tfrm_1 frm_1(application);
    frm_1.Create();
    // Program would create all three windows, so this case builds its own parts, and the two
    // timers below do the work of WhenShown and the watchdog.
    Timers timers;
    timers.Every(10, [&] {
        // Looked up again at each tick, because there is no final window until the wizard comes to
        // need it.
        WizardForm* final = application.Find("frm_end");
        if (final == nullptr || !IsWindowVisible(final->handle()))
            return false;
        EXPECT_EQ(WindowText(final->handle()), "\"Somvara\" pašalinimas");
        PressEnter();
        return true;
    });
    timers.Every(10000, [] {
        PostQuitMessage(kStillRunning);
        return true;
    });
    frm_1.Show();
    // Posted before the loop starts; the key waits in the queue until application.Run fetches it.
    PressEnter();
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(system.started.size(), 1u);
}

// The product's own question: the system's Yes/No box over the welcome window, answered
// here as a person would, by its No button.
TEST(UninstallWizardWin32, TheQuestionIsTheSystemsYesNoBox)
{
    // There is no Answers object here, so the question comes up as a real message box.
    Program p;
    p.frm_1.Show();
    std::string boxText;
    bool hasYes = false;
    // The message box runs its own message loop while the wizard waits for the answer. Thread
    // timers are dispatched there too, which is how this action gets to answer it.
    p.timers.Every(20, [&] {
        // #32770 is the window class the system gives its dialogs, message boxes among them.
        const HWND box = FindWindowW(L"#32770", L"Patvirtinimas");
        if (box == nullptr || !IsWindowVisible(box))
            return false;
        hasYes = GetDlgItem(box, IDYES) != nullptr;
        const HWND no = GetDlgItem(box, IDNO);
        // The callback must be a plain function, so the lambda captures nothing and gets the
        // address of boxText through the LPARAM. The question's control is recognised by a word in
        // its text.
        EnumChildWindows(
            box,
            [](HWND child, LPARAM text) -> BOOL {
                const std::string shown = WindowText(child);
                if (shown.find("pašalinimą") != std::string::npos)
                    *reinterpret_cast<std::string*>(text) = shown;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&boxText));
        if (no != nullptr)
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
        return true;
    });
    const HWND cancel = Control(p.frm_1, "btn_cancel");
    // With the focus on btn_cancel, Enter presses it and not the default btn_next.
    SetFocus(cancel);
    // No keeps the program running, so the watchdog has to end it; 3 seconds leave time for the
    // box to appear and be answered.
    EXPECT_EQ(p.Run(PressEnter, 3000), kStillRunning);
    EXPECT_EQ(boxText, "Atšaukti \"Somvara\" pašalinimą?");
    EXPECT_TRUE(hasYes);
    EXPECT_TRUE(IsWindowVisible(p.frm_1.handle()));
    // after No the person goes on where they were
    EXPECT_EQ(GetFocus(), cancel);
}

}  // namespace
}  // namespace somvara::uninstall
