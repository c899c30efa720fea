#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <functional>
#include <string>

#include "app/win32/main_window.h"
#include "app/win32/result_window.h"
#include "payers/win32/payer_dialog.h"
#include "support/temp_dir.h"
#include "win32/file_dialog.h"
#include "win32/form.h"
#include "win32/wide_text.h"

namespace {

using somvara::test::TempDir;
using namespace somvara::win32;

// The place of a control in its form's client area.
RECT ClientPlace(HWND form, HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

TEST(Win32MainWindow, ControlsStandAtTheirDesignPlaces)
{
    TempDir folder;
    Tfrm_export_xml window(folder.path());
    window.Create();
    const Scale scale = ScreenScale();

    RECT client;
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, scale(725));
    EXPECT_EQ(client.bottom, scale(617));

    struct Design {
        const char* name;
        int left, top, width, height;  // 0: sized by its content
    };
    // the bands' tops (79 and 407) plus the places within them
    const Design designs[] = {
        {"cb_asmuo", 198, 100, 251, 0},      {"btn_new", 456, 95, 117, 35},       {"btn_koreguoti", 578, 95, 117, 35},
        {"dt_metai", 198, 165, 59, 0},       {"Label1", 82, 103, 0, 0},           {"Label3", 65, 168, 0, 0},
        {"lb_info", 66, 239, 0, 0},          {"btn_template", 509, 231, 186, 33}, {"btn_open", 28, 280, 186, 33},
        {"lb_dok_pav", 286, 288, 0, 0},      {"btn_valyti", 509, 280, 186, 33},   {"lb_action", 28, 334, 0, 0},
        {"ProgressBar1", 28, 355, 667, 16},  {"btn_gpm312", 28, 429, 310, 43},    {"btn_formos", 385, 429, 310, 43},
        {"btn_papildyti", 28, 493, 310, 43}, {"btn_close", 385, 493, 310, 43},    {"lb_copyright", 28, 561, 0, 0},
    };
    for (const Design& design : designs) {
        const HWND control = FindNamedControl(window.handle(), design.name);
        ASSERT_NE(control, nullptr) << design.name;
        const RECT place = ClientPlace(window.handle(), control);
        EXPECT_EQ(place.left, scale(design.left)) << design.name;
        EXPECT_EQ(place.top, scale(design.top)) << design.name;
        if (design.width != 0) {
            EXPECT_EQ(place.right - place.left, scale(design.width)) << design.name;
        }
        if (design.height != 0) {
            EXPECT_EQ(place.bottom - place.top, scale(design.height)) << design.name;
        }
    }
    const HWND statusBar = FindNamedControl(window.handle(), "StatusBar1");
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(ClientPlace(window.handle(), statusBar).bottom, client.bottom);
}

// what the test does once the modal payer dialog shows
std::function<bool()> whileDialogShown;

void CALLBACK DialogShownTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (whileDialogShown && whileDialogShown())
        KillTimer(nullptr, timer);
}

void PutOnClipboard(HWND owner, const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// the name field takes no line break: typed ones are refused, pasted ones become spaces
TEST(Win32PayerDialog, NameTakesNoLineBreak)
{
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const PayerDialogPictures pictures{LoadIconW(nullptr, IDI_APPLICATION), LoadIconW(nullptr, IDI_APPLICATION)};
    std::string typed = "-";
    std::string pasted = "-";
    whileDialogShown = [&] {
        const HWND dialog = FindWindowW(L"SomvaraPayerDialog", L"Asmuo");
        if (dialog == nullptr)
            return false;
        const HWND name = FindNamedControl(dialog, "ed_pav");
        for (const wchar_t c : std::wstring(L"A\nB\rC\x01"
                                            L"D\u2028E\u2029F"))
            SendMessageW(name, WM_CHAR, c, 1);
        typed = WindowText(name);
        SetWindowTextW(name, L"");
        PutOnClipboard(dialog, L"Jonas\r\nPetraitis\u2028UAB\tX");
        SendMessageW(name, WM_PASTE, 0, 0);
        pasted = WindowText(name);
        SendMessageW(FindNamedControl(dialog, "btn_cancel"), BM_CLICK, 0, 0);
        return true;
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DialogShownTimer);
    EXPECT_FALSE(AskPayer(owner, {}, pictures).has_value());
    KillTimer(nullptr, timer);
    whileDialogShown = nullptr;
    DestroyWindow(owner);
    EXPECT_EQ(typed, "ABCDEF");
    EXPECT_EQ(pasted, "Jonas  Petraitis UAB X");
}

// Sends a key as the message loop would get it: to the focused control, or with no control
// focused to the active window as a system key.
void PressKey(HWND form, WPARAM key)
{
    const HWND focus = GetFocus();
    const UINT kind = focus ? WM_KEYDOWN : WM_SYSKEYDOWN;
    MSG message = {focus ? focus : form, kind, key, 1, 0, {0, 0}};
    DispatchWithFormKeys(message);
}

// When Esc closes and when closing is refused is the behaviour's rule, tested without a window;
// here: that Esc, the close box and the close button reach it, also once the focused button was
// disabled.
TEST(Win32MainWindow, EscTheCloseBoxAndTheCloseButtonCloseTheWindowAtRest)
{
    enum class Way { EscOnAList, EscWithoutFocus, CloseBox, CloseButton };
    for (const Way way : {Way::EscOnAList, Way::EscWithoutFocus, Way::CloseBox, Way::CloseButton}) {
        {
            TempDir folder;
            Tfrm_export_xml window(folder.path());
            window.Create();
            window.Show(SW_SHOWNORMAL);
            const HWND form = window.handle();
            // Enter on a list does nothing; it closes nothing either
            SetFocus(FindNamedControl(form, "dt_metai"));
            PressKey(form, VK_RETURN);
            ASSERT_TRUE(IsWindow(form));
            if (way == Way::EscWithoutFocus) {
                // as a command greys the button that was clicked
                const HWND open = FindNamedControl(form, "btn_open");
                SetFocus(open);
                EnableWindow(open, FALSE);
                ASSERT_EQ(GetFocus(), nullptr);
            }
            if (way == Way::CloseBox)
                SendMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (way == Way::CloseButton)
                SendMessageW(FindNamedControl(form, "btn_close"), BM_CLICK, 0, 0);
            else
                PressKey(form, VK_ESCAPE);
            EXPECT_FALSE(IsWindow(form)) << static_cast<int>(way);
        }
        // what the closed window left, its quit request included, so the next case starts clean
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// What a system message box showed while the test looked at it, before closing it.
struct SeenBox {
    HWND owner = nullptr;
    bool ownerShown = false;
    RECT place = {};
    std::string text;
};

// Watches for the message box CAPTION, notes what it shows and closes it.
std::function<bool()> CloseBoxWhenShown(const wchar_t* caption, SeenBox& seen)
{
    return [caption, &seen] {
        const HWND box = FindWindowW(L"#32770", caption);
        if (box == nullptr || !IsWindowVisible(box))
            return false;
        seen.owner = GetWindow(box, GW_OWNER);
        seen.ownerShown = seen.owner != nullptr && IsWindowVisible(seen.owner);
        GetWindowRect(box, &seen.place);
        // the system box's text is its static control 0xFFFF
        seen.text = WindowText(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    };
}

POINT Centre(const RECT& place) { return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2}; }

TEST(Win32MainWindow, ReadOnlyFolderWarningStandsOverTheShownWindow)
{
    TempDir root;
    // a path through a file: a folder no one may write
    std::ofstream(root.path() / "failas") << "x";
    const std::filesystem::path unwritable = root.path() / "failas" / "programa";
    Tfrm_export_xml window(unwritable);
    window.Create();
    SeenBox seen;
    whileDialogShown = CloseBoxWhenShown(L"Įspėjimas", seen);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DialogShownTimer);
    window.Show(SW_SHOWNORMAL);
    KillTimer(nullptr, timer);
    whileDialogShown = nullptr;
    EXPECT_NE(seen.text.find("negalima rašyti"), std::string::npos) << seen.text;
    EXPECT_EQ(seen.owner, window.handle());
    EXPECT_TRUE(seen.ownerShown);
    RECT main;
    GetWindowRect(window.handle(), &main);
    const POINT box = Centre(seen.place);
    const POINT over = Centre(main);
    EXPECT_LE(std::abs(box.x - over.x) + std::abs(box.y - over.y), 4)
        << box.x << "," << box.y << " over " << over.x << "," << over.y;
}

TEST(Win32MainWindow, FolderNotOpenedIsSaidWithItsName)
{
    TempDir folder;
    Tfrm_export_xml window(folder.path());
    window.Create();
    window.Show(SW_SHOWNORMAL);
    SeenBox seen;
    whileDialogShown = CloseBoxWhenShown(L"Klaida", seen);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DialogShownTimer);
    // no sablonas folder: the shell cannot open it
    SendMessageW(FindNamedControl(window.handle(), "btn_template"), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    whileDialogShown = nullptr;
    const std::string folderName = somvara::win32::Utf8((folder.path() / "sablonas").wstring());
    EXPECT_NE(seen.text.find("Neįmanoma atidaryti aplanko " + folderName), std::string::npos) << seen.text;
    EXPECT_NE(seen.text.find("Tokio aplanko nėra."), std::string::npos) << seen.text;
    EXPECT_EQ(seen.owner, window.handle());
}

// The text the window's tooltip gives for one of its controls.
std::string ToolTipOf(HWND form, HWND control)
{
    struct Search {
        HWND form;
        HWND tip = nullptr;
    } search{form};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) {
            auto& found = *reinterpret_cast<Search*>(lParam);
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (lstrcmpW(className, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == found.form) {
                found.tip = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.tip == nullptr)
        return "";
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(search.tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    return Utf8(text.c_str());
}

// The example declared from a folder deep enough that the status line shortens its path: the
// tooltip still gives the whole path.
TEST(Win32MainWindow, StatusLineToolTipGivesTheWholePath)
{
    TempDir root;
    const std::filesystem::path folder =
        root.path() / "Somvara program folder, named long enough for the status line to shorten it";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "asmenys.txt", std::ios::binary) << "UAB Bandymas;123456789\r\n";
    // the build's folder as Windows names it, drive and all, for the file dialog
    std::wstring workbook(MAX_PATH, L'\0');
    workbook.resize(
        GetFullPathNameW(std::filesystem::path(SOMVARA_PROGRAM_DIR "/examples/pavyzdys.xlsx").make_preferred().c_str(),
                         static_cast<DWORD>(workbook.size()), workbook.data(), nullptr));
    Tfrm_export_xml window(folder);
    window.Create();
    window.Show(SW_SHOWNORMAL);
    const HWND form = window.handle();

    // the file dialog takes the example; the result window and the box about the declaration no
    // program opens are closed as they come
    whileDialogShown = [&] {
        if (const HWND files = FindWindowW(L"#32770", L"Pasirinkite užpildytą GPM312 šabloną")) {
            SetDlgItemTextW(files, cmb13, workbook.c_str());
            SetDlgItemTextW(files, edt1, workbook.c_str());
            PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (const HWND result = FindWindowW(L"SomvaraResultWindow", nullptr)) {
            PostMessageW(FindNamedControl(result, "btn_gerai"), BM_CLICK, 0, 0);
        } else if (const HWND box = FindWindowW(L"SomvaraMessageBox", nullptr)) {
            PostMessageW(FindNamedControl(box, "btn_ok"), BM_CLICK, 0, 0);
        }
        return false;
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, DialogShownTimer);
    SendMessageW(FindNamedControl(form, "btn_open"), BM_CLICK, 0, 0);
    ASSERT_EQ(WindowText(FindNamedControl(form, "lb_dok_pav")), "pavyzdys.xlsx");
    SendMessageW(FindNamedControl(form, "btn_gpm312"), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    whileDialogShown = nullptr;

    const std::string path = Utf8((folder / "formos" / "GPM312.ffdata").make_preferred().wstring());
    ASSERT_TRUE(std::filesystem::exists(folder / "formos" / "GPM312.ffdata"));
    const HWND status = FindNamedControl(form, "lb_action");
    const std::string shown = WindowText(status);
    EXPECT_EQ(shown.find(path), std::string::npos) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    const std::string tip = ToolTipOf(form, status);
    EXPECT_EQ(tip.rfind("Deklaracija įrašyta: " + path + " (L eilučių: ", 0), 0u) << tip;
}

// Counts what the result window's two other buttons asked for.
struct RecordedActions : somvara::desktop::ResultActions {
    int summaries = 0;
    int folders = 0;
    void ViewSummary() override { ++summaries; }
    void OpenFolder() override { ++folders; }
};

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(Win32ResultWindow, ShowsTheResultTheWarningsCopyAndEnterCloses)
{
    const std::string longWarning = "GPM312 L!H7: " + std::string(300, 'x') + " turbūt turėta omenyje 1000";
    for (const bool warned : {false, true}) {
        somvara::desktop::WrittenResult result;
        result.title = "Deklaracija įrašyta";
        result.path = "C:\\Somvara\\formos\\GPM312.ffdata";
        result.annexLines = {"Priedas GPM312L: 2 eilutės, 1 lapas", "Priedas GPM312U: eilučių nėra"};
        result.warningsHeadline = warned ? "Tikrinant darbaknygę rasta įspėjimų: 2." : "Įspėjimų nėra.";
        if (warned)
            result.warnings = {"GPM312 L!C6: pirmas", longWarning};
        result.hasSummary = true;
        // where a replaced declaration went, when one was kept
        if (warned)
            result.kept =
                "Ankstesnis failas perkeltas į C:\\Somvara\\formos\\ankstesnės\\GPM312 2025-03-04 05-06-07.ffdata";
        RecordedActions actions;
        ResultWindow window(nullptr, result, actions);
        window.Create();
        ShowWindow(window.handle(), SW_SHOW);
        const HWND form = window.handle();
        EXPECT_EQ(WindowText(FindNamedControl(form, "ed_path")), result.path);
        EXPECT_EQ(WindowText(FindNamedControl(form, "lb_annex_1")), result.annexLines[0]);
        EXPECT_EQ(WindowText(FindNamedControl(form, "lb_annex_2")), result.annexLines[1]);
        const HWND kept = FindNamedControl(form, "lb_kept");
        if (warned)
            EXPECT_EQ(WindowText(kept), result.kept);
        else
            EXPECT_EQ(kept, nullptr);
        const HWND list = FindNamedControl(form, "lst_warnings");
        ASSERT_NE(list, nullptr);
        // a read-only field that wraps: no sideways scrolling
        const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
        EXPECT_TRUE(style & ES_READONLY);
        EXPECT_TRUE(style & ES_MULTILINE);
        EXPECT_FALSE(style & ES_AUTOHSCROLL);
        const std::string shown = WindowText(list);
        EXPECT_EQ(shown, warned ? "GPM312 L!C6: pirmas\r\n" + longWarning : "Įspėjimų nėra.");
        if (warned) {
            // the long warning takes more than one line of the field
            EXPECT_GT(SendMessageW(list, EM_GETLINECOUNT, 0, 0), 2);
        }
        // the list copies
        SendMessageW(list, EM_SETSEL, 0, -1);
        SendMessageW(list, WM_COPY, 0, 0);
        EXPECT_EQ(ClipboardText(form), Wide(shown));

        SendMessageW(FindNamedControl(form, "btn_santrauka"), BM_CLICK, 0, 0);
        SendMessageW(FindNamedControl(form, "btn_aplankas"), BM_CLICK, 0, 0);
        EXPECT_EQ(actions.summaries, 1);
        EXPECT_EQ(actions.folders, 1);
        EXPECT_FALSE(window.closed());
        EXPECT_EQ(WindowText(FindNamedControl(form, "btn_gerai")), "Gerai");
        EXPECT_EQ(GetWindowLongPtrW(FindNamedControl(form, "btn_gerai"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        // Enter in the list closes it, as "Gerai" does
        SetFocus(list);
        PressKey(form, VK_RETURN);
        EXPECT_TRUE(window.closed());
    }
}

TEST(Win32FileDialog, FiltersNameTheirPatternsAsWindowsWantsThem)
{
    const struct {
        std::string filter;
        std::wstring expected;
    } cases[] = {
        {"XLS, XLSX, ODS (*.xls *.xlsx *.ods)", std::wstring(L"XLS, XLSX, ODS\0*.xls;*.xlsx;*.ods\0", 34)},
        {"FFDATA (*.ffdata)", std::wstring(L"FFDATA\0*.ffdata\0", 16)},
        {"Visi failai", std::wstring(L"Visi failai\0*.*\0", 16)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogFilter(c.filter), c.expected) << c.filter;
}

}  // namespace
