/*
 * Turns a written result into a modal window and runs it until the user closes it. The constructor
 * prepares the font and the Enter and Esc keys; Create has to follow, as it makes the window and
 * lets Layout fill it, and Run comes last. The OK button, both keys and the title bar's close box
 * just set closed_, which Run watches, and the window itself goes in the destructor. The other two
 * buttons call the caller's actions and leave the window open. The result and the actions are held
 * by reference, so both must outlive this object.
 */
#include "app/win32/result_window.h"

#include <algorithm>

#include "win32/wide_text.h"

namespace somvara::win32 {
namespace {

const wchar_t kClass[] = L"SomvaraResultWindow";
constexpr int kOkId = 1;
constexpr int kSummaryId = 2;
constexpr int kFolderId = 3;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// one warning a line; a multi-line edit wants CR LF between them
std::wstring Lines(const desktop::WrittenResult& result)
{
    // Without warnings the field repeats the headline instead of standing empty.
    if (result.warnings.empty())
        return Wide(result.warningsHeadline);
    std::wstring lines;
    // The break goes in front of a warning once there is text before it, so "a" and "b" give "a",
    // CR LF, "b" with no empty line at the end.
    for (const std::string& warning : result.warnings)
        lines += (lines.empty() ? L"" : L"\r\n") + Wide(warning);
    return lines;
}

}  // namespace

ResultWindow::ResultWindow(HWND owner, const desktop::WrittenResult& result, desktop::ResultActions& actions)
    : owner_(owner), result_(result), actions_(actions), scale_(ScreenScale())
{
    // The system reads cbSize to know which layout of the structure it is given, so it must be set
    // before the call.
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    keys_.escape = [this] { closed_ = true; };
    keys_.enter = [this] { closed_ = true; };
}

ResultWindow::~ResultWindow()
{
    // The window is null when Create has not run. The names are dropped while the handle is still
    // valid, and the font is deleted last because the controls draw with it.
    if (window_ != nullptr) {
        ForgetObjectNames(window_);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

void ResultWindow::Create()
{
    RegisterFormClass(kClass, &ResultWindow::Procedure, nullptr);
    // The 100 by 100 size is provisional: the real height is known once Layout has measured the
    // texts. The last argument hands this object to the window procedure.
    window_ = CreateWindowExW(kExtendedStyle, kClass, Wide(result_.title).c_str(), kStyle, 0, 0, 100, 100, owner_,
                              nullptr, GetModuleHandleW(nullptr), this);
    SetObjectName(window_, "frm_result");
    AttachFormKeys(window_, &keys_);
    // Layout measures and creates children inside window_, so it needs the window to exist. It
    // returns the client size, to which OuterSize adds the frame for the same two styles.
    const SIZE client = Layout();
    const SIZE outer = OuterSize(client.cx, client.cy, kStyle, kExtendedStyle);
    const POINT place = CentredOver(owner_, outer);
    SetWindowPos(window_, nullptr, place.x, place.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResultWindow::Run() { RunModal(window_, owner_, closed_); }

LRESULT CALLBACK ResultWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = FormOfWindow<ResultWindow>(window, message, lParam);
    if (self != nullptr) {
        switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            switch (LOWORD(wParam)) {
            case kOkId: self->closed_ = true; return 0;
            case kSummaryId: self->actions_.ViewSummary(); return 0;
            case kFolderId: self->actions_.OpenFolder(); return 0;
            default: break;
            }
            break;
        // Returning 0 keeps the default handling from destroying the window here, so window_ stays
        // valid until the destructor.
        case WM_CLOSE: self->closed_ = true; return 0;
        // Windows sends this message for read-only edit fields as well as for labels, which is why
        // the two are told apart by object name.
        case WM_CTLCOLORSTATIC: {
            // labels on the window's face; the read-only fields keep the white of a field
            const HWND control = reinterpret_cast<HWND>(lParam);
            if (ObjectName(control) == "ed_path" || ObjectName(control) == "lst_warnings")
                break;
            return LabelOnFace(wParam);
        }
        case WM_ERASEBKGND: return EraseFace(window, wParam);
        default: break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND ResultWindow::Add(const char* name, const wchar_t* className, const std::wstring& text, DWORD style, RECT place,
                       int id)
{
    return AddChild(window_, font_, name, className, text, style, place, id);
}

// Stacks the controls downwards, with top as the next free line, and returns the client size they
// need. The width is fixed and the height follows from the texts: at a scale of 1 the window is
// 620 wide with margins of 16, which leaves 588 for the contents.
SIZE ResultWindow::Layout()
{
    const int margin = scale_(16);
    const int width = scale_(620);
    const int inner = width - 2 * margin;
    const int gap = scale_(8);
    int top = margin;
    // The height is measured at the inner width, so a text that wraps pushes down what comes after
    // it.
    const auto label = [&](const char* name, const std::string& text) {
        const std::wstring wide = Wide(text);
        const int height = WrappedTextHeight(window_, font_, wide, inner);
        Add(name, WC_STATICW, wide, SS_LEFT | SS_NOPREFIX, RECT{margin, top, margin + inner, top + height});
        top += height + gap;
    };
    label("lb_path", "Deklaracija įrašyta į:");
    const int fieldHeight = scale_(24);
    Add("ed_path", WC_EDITW, Wide(result_.path), ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP,
        RECT{margin, top, margin + inner, top + fieldHeight});
    top += fieldHeight + gap;
    if (!result_.kept.empty())
        label("lb_kept", result_.kept);
    int annex = 0;
    // The number is raised before use, so the names run from lb_annex_1.
    for (const std::string& line : result_.annexLines) {
        const std::string name = "lb_annex_" + std::to_string(++annex);
        label(name.c_str(), line);
    }
    label("lb_warnings", result_.warningsHeadline);
    // no ES_AUTOHSCROLL: long warnings wrap at the field's edge
    const int listHeight = scale_(200);
    // The height is fixed and the field scrolls, so many warnings do not make the window taller.
    Add("lst_warnings", WC_EDITW, Lines(result_), ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
        RECT{margin, top, margin + inner, top + listHeight});
    top += listHeight + scale_(12);

    const int buttonHeight = scale_(26);
    const int buttonWidth = scale_(170);
    // The buttons are placed from the right edge leftwards. At a scale of 1 the folder button
    // spans 434 to 604, the summary button 256 to 426 and OK 158 to 248.
    int right = width - margin;
    const struct {
        const char* name;
        const char* caption;
        int id;
        bool enabled;
    } buttons[] = {
        {desktop::kResultFolderButton, desktop::kResultFolderCaption, kFolderId, true},
        {desktop::kResultSummaryButton, desktop::kResultSummaryCaption, kSummaryId, result_.hasSummary},
        {desktop::kResultOkButton, desktop::kResultOkCaption, kOkId, true},
    };
    HWND ok = nullptr;
    for (const auto& b : buttons) {
        const int w = b.id == kOkId ? scale_(90) : buttonWidth;
        const DWORD kind = b.id == kOkId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        const HWND button = Add(b.name, WC_BUTTONW, Wide(b.caption), kind | WS_TABSTOP,
                                RECT{right - w, top, right, top + buttonHeight}, b.id);
        // The summary button keeps its place when there is no summary and is merely disabled.
        EnableWindow(button, b.enabled ? TRUE : FALSE);
        if (b.id == kOkId)
            ok = button;
        right -= w + gap;
    }
    SetFocus(ok);
    return SIZE{width, top + buttonHeight + margin};
}

}  // namespace somvara::win32
