/*
 * Shows a modal message in one of two ways. A message with neither details nor an action goes to
 * MessageBoxW, and a hook on the calling thread moves that box over a visible owner as it
 * activates. Any other message gets a DetailsBox, which creates its window, lays out the controls,
 * sizes the window to fit them and hands a flag to a modal loop; the window procedure ends it
 * through Close. The hook's two globals serve one box at a time, so a box opened while a hook is
 * pending stays where the system puts it.
 */
#include "win32/message_box.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/form.h"
#include "win32/wide_text.h"

namespace somvara::win32 {

namespace {

using ui::Message;
using ui::MessageKind;

const wchar_t kBoxClass[] = L"SomvaraMessageBox";
constexpr int kOkId = 1;
constexpr int kActionId = 2;

UINT IconFlag(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return MB_ICONERROR;
    case MessageKind::Warning: return MB_ICONWARNING;
    case MessageKind::Information: break;
    }
    // Reached by Information and by a value outside the enumeration, so neither goes without an
    // icon.
    return MB_ICONINFORMATION;
}

const wchar_t* SystemIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return IDI_ERROR;
    case MessageKind::Warning: return IDI_WARNING;
    case MessageKind::Information: break;
    }
    return IDI_INFORMATION;
}

// Windows wants CR LF between the lines of a multi-line edit.
std::wstring WithCrLf(const std::string& text)
{
    // Expects bare LF line ends: "a\nb" becomes "a\r\nb", and a CR is added without a look at the
    // character before it.
    std::wstring lines;
    for (const wchar_t c : Wide(text)) {
        if (c == L'\n')
            lines += L'\r';
        lines += c;
    }
    return lines;
}

// The box with the list: text, detail, the list in a scrollable read-only field, buttons.
class DetailsBox {
public:
    // The message is held by reference and must outlive the box. The escape handler captures
    // `this`, so the box must also stay at its address.
    DetailsBox(HWND owner, const Message& message) : owner_(owner), message_(message), scale_(ScreenScale())
    {
        NONCLIENTMETRICSW metrics = {};
        // The call reads the structure's size from here and fails without it.
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
        keys_.escape = [this] { Close(false); };
    }
    // The box owns the font its controls draw with; Run has destroyed those controls by the time
    // this frees it.
    ~DetailsBox() { DeleteObject(font_); }

    bool Run()
    {
        RegisterFormClass(kBoxClass, &DetailsBox::Procedure, nullptr);
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        // Created hidden at a provisional 100 by 100, because Layout needs the window as parent of
        // the controls and for measuring text. The real size is known only afterwards.
        window_ = CreateWindowExW(extendedStyle, kBoxClass, Wide(MessageTitle(message_.kind)).c_str(), style, 0, 0, 100,
                                  100, owner_, nullptr, GetModuleHandleW(nullptr), this);
        SetObjectName(window_, "frm_message");
        AttachFormKeys(window_, &keys_);
        const SIZE client = Layout();
        // Layout speaks of the client area while SetWindowPos takes the whole window, so caption
        // and frame are added first.
        const SIZE outer = OuterSize(client.cx, client.cy, style, extendedStyle);
        const POINT place = CentredOver(owner_, outer);
        SetWindowPos(window_, nullptr, place.x, place.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        RunModal(window_, owner_, finished_);
        ForgetObjectNames(window_);
        DestroyWindow(window_);
        // Still false unless the action button was the one that closed the box.
        return action_;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* box = FormOfWindow<DetailsBox>(window, message, lParam);
        if (box != nullptr) {
            switch (message) {
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kOkId || LOWORD(wParam) == kActionId)) {
                    box->Close(LOWORD(wParam) == kActionId);
                    return 0;
                }
                break;
            // Handled here because the default procedure would destroy the window, which Run does
            // itself after the loop.
            case WM_CLOSE: box->Close(false); return 0;
            // A read-only edit asks for its colours with this message, as a static does, so the
            // list is told apart by its handle.
            case WM_CTLCOLORSTATIC:
                // labels on the box's face; the read-only list keeps the white of a field
                if (reinterpret_cast<HWND>(lParam) == box->details_)
                    break;
                return LabelOnFace(wParam);
            case WM_ERASEBKGND: return EraseFace(window, wParam);
            default: break;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND Add(const char* name, const wchar_t* className, const std::wstring& text, DWORD style, RECT place, int id = 0)
    {
        return AddChild(window_, font_, name, className, text, style, place, id);
    }

    // Measures one unwrapped line. A fresh context carries the system's default font, so the box's
    // font is selected for the measuring and the old one put back before the release.
    int TextWidth(const std::wstring& text) const
    {
        const HDC context = GetDC(window_);
        const HGDIOBJ previous = SelectObject(context, font_);
        SIZE extent = {};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(context, previous);
        ReleaseDC(window_, context);
        return extent.cx;
    }

    // Creates the controls and returns the client size they need.
    SIZE Layout()
    {
        const int margin = scale_(16);
        const int iconSize = GetSystemMetrics(SM_CXICON);
        const int width = scale_(message_.details.empty() ? 440 : 600);
        // The text column starts right of the icon. With a 32 pixel icon and unscaled sizes it
        // starts at 16 + 32 + 12 = 60 and is 440 - 60 - 16 = 364 wide.
        const int textLeft = margin + iconSize + scale_(12);
        const int textWidth = width - textLeft - margin;

        const HWND icon =
            Add("img_icon", WC_STATICW, L"", SS_ICON, RECT{margin, margin, margin + iconSize, margin + iconSize});
        // An icon loaded with a null instance is shared by the system and must not be destroyed.
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, SystemIcon(message_.kind))), 0);

        int top = margin;
        for (const auto& [name, text] :
             {std::pair{"lb_text", message_.text}, std::pair{"lb_detail", message_.detail}}) {
            // An empty part gets no control and no gap; `top` moves only past what was created.
            if (text.empty())
                continue;
            const std::wstring wide = Wide(text);
            const int height = WrappedTextHeight(window_, font_, wide, textWidth);
            Add(name, WC_STATICW, wide, SS_LEFT | SS_NOPREFIX, RECT{textLeft, top, textLeft + textWidth, top + height});
            top += height + scale_(8);
        }
        top = std::max(top, margin + iconSize + scale_(8));
        if (!message_.details.empty()) {
            const int height = scale_(200);
            // Horizontal scrolling keeps long lines unwrapped. Without a list `details_` stays
            // null and matches no control in Procedure.
            details_ =
                Add("ed_details", WC_EDITW, WithCrLf(message_.details),
                    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                    RECT{margin, top, width - margin, top + height});
            top += height + scale_(12);
        }

        const int buttonHeight = scale_(26);
        const int okWidth = scale_(90);
        // Buttons are placed from the right edge leftwards: at width 440 OK spans 334 to 424, and
        // the action button ends 8 further left, at 326.
        int right = width - margin;
        const HWND ok = Add("btn_ok", WC_BUTTONW, L"Gerai", BS_PUSHBUTTON | WS_TABSTOP,
                            RECT{right - okWidth, top, right, top + buttonHeight}, kOkId);
        right -= okWidth + scale_(8);
        if (!message_.action.empty()) {
            const std::wstring action = Wide(message_.action);
            // At least as wide as OK, wider for a long caption: text 100 wide gives 124.
            const int actionWidth = std::max(scale_(90), TextWidth(action) + scale_(24));
            Add("btn_action", WC_BUTTONW, action, BS_PUSHBUTTON | WS_TABSTOP,
                RECT{right - actionWidth, top, right, top + buttonHeight}, kActionId);
        }
        SetFocus(ok);
        return SIZE{width, top + buttonHeight + margin};
    }

    // Only records the answer. The window lives on until Run is past its modal loop.
    void Close(bool action)
    {
        action_ = action;
        finished_ = true;
    }

    HWND owner_;
    const Message& message_;
    Scale scale_;
    HFONT font_;
    FormKeys keys_;
    HWND window_ = nullptr;
    HWND details_ = nullptr;
    bool finished_ = false;
    bool action_ = false;
};

// The system's box stands in the middle of the screen; the program's stand over the window they
// speak of, as its own boxes do. Moved as it first activates, before it is drawn.
HWND boxOwner = nullptr;
// Non-null while a box waits for its first activation. The hook clears it then, and ShowMessage
// does so if that never came.
HHOOK boxHook = nullptr;

LRESULT CALLBACK CentreBoxOverOwner(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && boxHook != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        RECT bounds;
        GetWindowRect(box, &bounds);
        const POINT place = CentredOver(boxOwner, SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top});
        SetWindowPos(box, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Removed at the first activation, so windows activated later on this thread keep their
        // places.
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    // The hook handle is ignored by this call, so null will do. The result must be passed on,
    // since a nonzero one would forbid the activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

const char* MessageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return "Klaida";
    case MessageKind::Warning: return "Įspėjimas";
    case MessageKind::Information: break;
    }
    return "Informacija";
}

bool ShowMessage(HWND owner, const Message& message)
{
    if (message.details.empty() && message.action.empty()) {
        std::string text = message.text;
        if (!message.detail.empty())
            text += "\n\n" + message.detail;
        // A hidden or absent owner gives nothing to centre over, and a pending hook must not be
        // overwritten, or its handle would be lost.
        if (owner != nullptr && IsWindowVisible(owner) && boxHook == nullptr) {
            boxOwner = owner;
            boxHook = SetWindowsHookExW(WH_CBT, &CentreBoxOverOwner, nullptr, GetCurrentThreadId());
        }
        MessageBoxW(owner, Wide(text).c_str(), Wide(MessageTitle(message.kind)).c_str(),
                    MB_OK | IconFlag(message.kind));
        // a box that never activated leaves no hook behind for the next window
        if (boxHook != nullptr) {
            UnhookWindowsHookEx(boxHook);
            boxHook = nullptr;
        }
        // This box has only OK, so no action can have been chosen.
        return false;
    }
    return DetailsBox(owner, message).Run();
}

}  // namespace somvara::win32
