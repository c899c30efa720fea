// window-inspect: what a person sees of a program's windows, as text for the end-to-end tests.
//   window-inspect [--wait SECONDS] [--class CLASS] CAPTION
//     every visible top-level window with exactly this caption (and class), then each of its
//     controls, one line each, tab-separated:
//       NAME CLASS ENABLED VISIBLE LEFT TOP RIGHT BOTTOM TEXT [SELECTED ENTRY...]
//     NAME is the SomvaraObjectName property ("-" when none); the rectangle is on the screen;
//     a ComboBox adds its selected index and its entries, the top-level window its client area
//     on the screen (what it draws itself: Wine leaves the frame to a window manager).
//     Exit 1 when no such window shows.
//   window-inspect --list
//     every top-level window: VISIBLE CLASS CAPTION
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// a window that does not answer within this time is shown with an empty text
constexpr UINT kAnswerMilliseconds = 2000;

// Every question to another program's window has a time limit: a program that crashed
// into the debugger, or hangs, must not hang the test that looks at it. After one question
// goes unanswered the rest are not asked: each would wait as long.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, LRESULT unanswered = 0)
{
    static bool anyUnanswered = false;
    DWORD_PTR answer = 0;
    if (anyUnanswered ||
        !SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMilliseconds, &answer)) {
        anyUnanswered = true;
        return unanswered;
    }
    return static_cast<LRESULT>(answer);
}

std::string Utf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// one line per control: tabs and line breaks inside a text are written as \t and \n
std::wstring OneLine(const std::wstring& text)
{
    std::wstring line;
    for (const wchar_t c : text) {
        if (c == L'\t')
            line += L"\\t";
        else if (c == L'\n')
            line += L"\\n";
        else if (c != L'\r')
            line += c;
    }
    return line;
}

// Asks the window itself: an edit control's text lives in the control, not in its caption.
std::wstring TextOf(HWND window)
{
    const LRESULT length = Ask(window, WM_GETTEXTLENGTH);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// a top-level window's caption, known without asking its (maybe still busy) thread
std::wstring CaptionOf(HWND window)
{
    wchar_t caption[512] = {};
    GetWindowTextW(window, caption, 512);
    return caption;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring ObjectNameOf(HWND window)
{
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, L"SomvaraObjectName")));
    wchar_t name[256] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, name, 256) == 0)
        return L"-";
    return name;
}

// the selected index, then every entry of the list
std::wstring ComboBoxEntries(HWND box)
{
    const LRESULT count = Ask(box, CB_GETCOUNT);
    std::wstring line = L"\t" + std::to_wstring(Ask(box, CB_GETCURSEL, 0, 0, CB_ERR));
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Ask(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        std::wstring entry(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        const LRESULT copied = Ask(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
        entry.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
        line += L"\t" + OneLine(entry);
    }
    return line;
}

void PrintWindow(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    const std::wstring className = ClassOf(window);
    std::wstring line = ObjectNameOf(window) + L"\t" + className + L"\t" + (IsWindowEnabled(window) ? L"1" : L"0") +
                        L"\t" + (IsWindowVisible(window) ? L"1" : L"0");
    for (const LONG edge : {r.left, r.top, r.right, r.bottom})
        line += L"\t" + std::to_wstring(edge);
    line += L"\t" + OneLine(TextOf(window));
    if (_wcsicmp(className.c_str(), L"ComboBox") == 0)
        line += ComboBoxEntries(window);
    if (GetAncestor(window, GA_PARENT) == GetDesktopWindow()) {
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        for (const LONG edge : {client.left, client.top, client.right, client.bottom})
            line += L"\t" + std::to_wstring(edge);
    }
    std::fputs((Utf8(line) + "\n").c_str(), stdout);
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Matching(const std::wstring& caption, const std::wstring& className)
{
    std::vector<HWND> found;
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window) && CaptionOf(window) == caption &&
            (className.empty() || ClassOf(window) == className))
            found.push_back(window);
    }
    return found;
}

int Usage()
{
    std::fputs("usage: window-inspect [--wait SECONDS] [--class CLASS] CAPTION | window-inspect --list\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // the lines are UTF-8 as they are: no CR LF translation
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == L"--list") {
        for (HWND window : TopLevelWindows()) {
            const std::wstring line = std::wstring(IsWindowVisible(window) ? L"1" : L"0") + L"\t" + ClassOf(window) +
                                      L"\t" + OneLine(CaptionOf(window));
            std::fputs((Utf8(line) + "\n").c_str(), stdout);
        }
        return 0;
    }
    double waitSeconds = 0;
    std::wstring className;
    std::size_t i = 0;
    for (; i + 1 < args.size(); i += 2) {
        if (args[i] == L"--wait")
            waitSeconds = std::wcstod(args[i + 1].c_str(), nullptr);
        else if (args[i] == L"--class")
            className = args[i + 1];
        else
            break;
    }
    if (i + 1 != args.size())
        return Usage();

    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitSeconds * 1000);
    std::vector<HWND> found = Matching(args[i], className);
    while (found.empty() && GetTickCount64() < deadline) {
        Sleep(100);
        found = Matching(args[i], className);
    }
    for (HWND window : found) {
        PrintWindow(window);
        EnumChildWindows(
            window,
            [](HWND child, LPARAM) {
                PrintWindow(child);
                return TRUE;
            },
            0);
    }
    return found.empty() ? 1 : 0;
}
