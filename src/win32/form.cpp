/*
 * Builds and runs the program's Win32 forms: creates named controls, measures their text, gives
 * buttons their pictures and pumps messages. What belongs to a window is kept on it as properties:
 * its object name as a global atom, and a form's key handlers as a pointer. RunModal and
 * ProcessPendingMessages both pass messages through DispatchWithFormKeys, which tries the form's
 * Enter and Esc first, then the dialog keys such as Tab, then plain dispatch. Names have to be
 * forgotten explicitly, because Windows does not free a global atom along with the window that
 * refers to it.
 */
#include "win32/form.h"

#include <commctrl.h>

#include <iterator>

#include "win32/wide_text.h"

namespace somvara::win32 {

namespace {

const wchar_t kObjectNameProperty[] = L"SomvaraObjectName";
const wchar_t kFormKeysProperty[] = L"SomvaraFormKeys";

bool IsClass(HWND window, const wchar_t* className)
{
    // a null window, as when nothing has the focus, leaves the name empty and so matches no class
    wchar_t name[32] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return lstrcmpiW(name, className) == 0;
}

bool IsPushButton(HWND window)
{
    if (!IsClass(window, WC_BUTTONW))
        return false;
    // check boxes, radio buttons and group boxes share the button class; only the type bits tell
    // them apart
    const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// An open drop-down list takes Enter and Esc itself: they close it.
bool IsOpenDropDown(HWND window)
{
    return IsClass(window, WC_COMBOBOXW) && SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// With no control focused (the focused button was disabled) a key comes to the active window
// as WM_SYSKEYDOWN, without the Alt key's flag.
bool IsKeyWithoutAlt(const MSG& message)
{
    constexpr LPARAM kAltHeld = LPARAM{1} << 29;
    return message.message == WM_KEYDOWN || (message.message == WM_SYSKEYDOWN && (message.lParam & kAltHeld) == 0);
}

// Enter and Esc of a form; true when taken.
bool TakeFormKey(HWND form, const FormKeys& keys, const MSG& message)
{
    if (!IsKeyWithoutAlt(message) || (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE))
        return false;
    const HWND focus = GetFocus();
    if (IsOpenDropDown(focus))
        return false;
    if (message.wParam == VK_ESCAPE) {
        if (keys.escape)
            keys.escape();
        // taken even without a handler, or IsDialogMessageW would turn Esc into an IDCANCEL
        // command
        return true;
    }
    // Enter presses the focused button; elsewhere in the form it does what the form says
    if (focus != nullptr && IsChild(form, focus) && IsPushButton(focus)) {
        // a disabled button swallows Enter: the key does not fall through to the form's own action
        if (IsWindowEnabled(focus))
            SendMessageW(focus, BM_CLICK, 0, 0);
    } else if (keys.enter) {
        keys.enter();
    }
    return true;
}

// A greyed, fainter copy of a 32-bit picture, for a disabled button.
HBITMAP GreyedCopy(HICON picture, int side)
{
    ICONINFO parts = {};
    if (!GetIconInfo(picture, &parts))
        return nullptr;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = side;
    format.bmiHeader.biHeight = -side;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    // the bitmap owns the memory behind `bits`, which is valid only until the bitmap is deleted
    const HBITMAP copy = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    // the picture's own colours and alpha, as the icon file holds them
    const bool read = copy != nullptr && GetDIBits(screen, parts.hbmColor, 0, static_cast<UINT>(side), bits, &format,
                                                   DIB_RGB_COLORS) == side;
    ReleaseDC(nullptr, screen);
    // GetIconInfo made these two bitmaps for the caller, so they are deleted whether or not the
    // read worked
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    // fewer lines than `side`, or no colour bitmap at all, counts as a failure; the caller then
    // gets null
    if (!read) {
        if (copy != nullptr)
            DeleteObject(copy);
        return nullptr;
    }
    auto* pixel = static_cast<BYTE*>(bits);
    for (int i = 0; i < side * side; ++i, pixel += 4) {
        // bytes lie in the order blue, green, red, alpha; opaque pure red gives grey 76, alpha 127
        // and shade (128 + 38) * 127 / 255 = 82
        const int grey = (pixel[2] * 30 + pixel[1] * 59 + pixel[0] * 11) / 100;
        const int alpha = pixel[3] / 2;
        // premultiplied, as a 32-bit image list takes it
        const auto shade = static_cast<BYTE>((128 + grey / 2) * alpha / 255);
        pixel[0] = pixel[1] = pixel[2] = shade;
        pixel[3] = static_cast<BYTE>(alpha);
    }
    return copy;
}

}  // namespace

HIMAGELIST SetButtonPicture(HWND button, HICON picture, int side, UINT align)
{
    const HIMAGELIST pictures = ImageList_Create(side, side, ILC_COLOR32, 6, 0);
    const HBITMAP greyed = GreyedCopy(picture, side);
    // one picture for each state: normal, hot, pressed, disabled, default, stylus hot
    for (int state = 1; state <= 6; ++state) {
        // without a greyed copy the disabled state takes the normal picture, so that the states
        // after it keep their places in the list
        if (state == 4 && greyed != nullptr)
            ImageList_Add(pictures, greyed, nullptr);
        else
            ImageList_AddIcon(pictures, picture);
    }
    // the image list has copied the pixels
    if (greyed != nullptr)
        DeleteObject(greyed);
    // a gap of 4 pixels between the picture and the caption
    const RECT margin = align == BUTTON_IMAGELIST_ALIGN_RIGHT ? RECT{4, 0, 0, 0} : RECT{0, 0, 4, 0};
    // the button keeps the list's handle and does not own it; destroying the list is left to the
    // caller
    BUTTON_IMAGELIST layout = {pictures, margin, align};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&layout));
    return pictures;
}

Scale ScreenScale()
{
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 96 leaves design pixels as they are; at 120 a width of 100 becomes 125
    return Scale(dotsPerInch > 0 ? dotsPerInch : 96);
}

Font::Font(const wchar_t* face, int characterHeight, bool bold, const Scale& scale)
{
    LOGFONTW description = {};
    // a negative height asks for the character height, without the internal leading
    description.lfHeight = -scale(characterHeight);
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = CLEARTYPE_QUALITY;
    // cuts a longer name to LF_FACESIZE - 1 characters and still ends it with a NUL
    lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
    font_ = CreateFontIndirectW(&description);
}

// controls hold the handle without owning it, so a Font must outlive the windows it was given to
Font::~Font() { DeleteObject(font_); }

HWND CreateControl(HWND form, const char* objectName, const wchar_t* className, const std::string& text, DWORD style,
                   ControlPlace place, int id, const Scale& scale, HFONT font, DWORD extendedStyle)
{
    const HWND control = CreateWindowExW(extendedStyle, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                         scale(place.left), scale(place.top), scale(place.width), scale(place.height),
                                         form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE)), nullptr);
    // the font goes in before the label is fitted, since FitLabelToText measures with the font the
    // control reports
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetObjectName(control, objectName);
    if (place.width == 0)
        FitLabelToText(control);
    return control;
}

HWND AddChild(HWND parent, HFONT font, const char* objectName, const wchar_t* className, const std::wstring& text,
              DWORD style, RECT place, int id)
{
    const HWND control = CreateWindowExW(
        lstrcmpW(className, WC_EDITW) == 0 ? WS_EX_CLIENTEDGE : 0, className, text.c_str(),
        WS_CHILD | WS_VISIBLE | style, place.left, place.top, place.right - place.left, place.bottom - place.top,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetObjectName(control, objectName);
    return control;
}

int WrappedTextHeight(HWND window, HFONT font, const std::wstring& text, int width)
{
    const HDC context = GetDC(window);
    const HGDIOBJ previous = SelectObject(context, font);
    RECT bounds = {0, 0, width, 0};
    // DT_CALCRECT draws nothing and only moves the bottom of `bounds`; DT_NOPREFIX measures "&" as
    // an ordinary character
    DrawTextW(context, text.c_str(), -1, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // the font must not stay selected in a context that is given back
    SelectObject(context, previous);
    ReleaseDC(window, context);
    return bounds.bottom;
}

LRESULT LabelOnFace(WPARAM context)
{
    SetBkMode(reinterpret_cast<HDC>(context), TRANSPARENT);
    // a system brush: whoever receives it must not delete it
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT EraseFace(HWND window, WPARAM context)
{
    RECT client;
    GetClientRect(window, &client);
    FillRect(reinterpret_cast<HDC>(context), &client, GetSysColorBrush(COLOR_BTNFACE));
    // nonzero tells Windows that the background is done
    return 1;
}

void FitLabelToText(HWND label)
{
    const std::wstring text = Wide(WindowText(label));
    const HDC context = GetDC(label);
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT bounds = {0, 0, 0, 0};
    // an empty label is measured as one blank, so it keeps the height of a line instead of
    // shrinking to nothing
    DrawTextW(context, text.empty() ? L" " : text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(context, previous);
    ReleaseDC(label, context);
    SetWindowPos(label, nullptr, 0, 0, bounds.right, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetObjectName(HWND window, const char* name)
{
    // gives back the atom of an earlier name, whose reference would otherwise stay in the global
    // table
    ForgetObjectName(window);
    // global atoms are counted, so windows sharing a name each hold a reference of their own
    const ATOM atom = GlobalAddAtomW(Wide(name).c_str());
    SetPropW(window, kObjectNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}

void ForgetObjectName(HWND window)
{
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(window, kObjectNameProperty)));
    if (atom != 0)
        GlobalDeleteAtom(atom);
}

void ForgetObjectNames(HWND form)
{
    // reaches children at every depth but not the form itself, which follows separately
    EnumChildWindows(
        form,
        [](HWND child, LPARAM) -> BOOL {
            ForgetObjectName(child);
            return TRUE;
        },
        0);
    ForgetObjectName(form);
}

std::string ObjectName(HWND window)
{
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, kObjectNameProperty)));
    // an atom's name has at most 255 characters, so this holds it with its NUL
    wchar_t name[256] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, name, static_cast<int>(std::size(name))) == 0)
        return {};
    return Utf8(name);
}

HWND FindNamedControl(HWND form, const std::string& name)
{
    // passed to the callback by address; the enumeration ends before this function returns, so it
    // may live on the stack
    struct Search {
        const std::string& name;
        HWND found = nullptr;
    } search{name};
    EnumChildWindows(
        form,
        [](HWND child, LPARAM context) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(context);
            if (ObjectName(child) != wanted.name)
                return TRUE;
            // returning FALSE stops the enumeration: of several controls with the same name the
            // first one met wins
            wanted.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string WindowText(HWND window)
{
    // one more for the NUL; the length reported may exceed the real one, so the text is then cut
    // to what was copied
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

void SetWindowTextUtf8(HWND window, const std::string& text) { SetWindowTextW(window, Wide(text).c_str()); }

void RegisterFormClass(const wchar_t* className, WNDPROC procedure, HICON icon)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // a class already registered stays as it is: a later call's procedure and icon are ignored,
    // and no second brush is made
    if (GetClassInfoExW(instance, className, &windowClass))
        return;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // never freed: the class lives as long as the program
    windowClass.hbrBackground = CreateSolidBrush(kCream);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle)
{
    RECT bounds = {0, 0, clientWidth, clientHeight};
    // the frame grows outwards from the client area, so left and top turn negative: with 8 pixels
    // on each side, 0..400 becomes -8..408, a width of 416
    AdjustWindowRectEx(&bounds, style, FALSE, extendedStyle);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

POINT CentredOver(HWND owner, SIZE size)
{
    RECT area = {};
    // an owner whose rectangle cannot be read is treated like no owner
    if (owner == nullptr || !GetWindowRect(owner, &area))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // an owner from 100 to 900 and a width of 300 give 100 + (800 - 300) / 2 = 350
    return POINT{area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
}

void AttachFormKeys(HWND form, FormKeys* keys) { SetPropW(form, kFormKeysProperty, keys); }

void DispatchWithFormKeys(MSG& message)
{
    // the keys hang on the top-level window, while the message is usually for a control in it; a
    // message for no window gets plain dispatch
    const HWND form = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const auto* keys = form ? static_cast<const FormKeys*>(GetPropW(form, kFormKeysProperty)) : nullptr;
    if (keys != nullptr) {
        if (TakeFormKey(form, *keys, message))
            return;
        // IsDialogMessageW has already dispatched a message it takes; going on would deliver it
        // twice
        if (IsDialogMessageW(form, &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void RunModal(HWND form, HWND owner, const bool& finished)
{
    if (owner != nullptr)
        EnableWindow(owner, FALSE);
    ShowWindow(form, SW_SHOW);
    MSG message;
    // `finished` is a reference that a handler sets during the dispatch; it is looked at only
    // between messages, so setting it without a message leaves the loop waiting
    while (!finished) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has consumed the quit request; posting it again lets the outer loop end
            // as well
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1)
            break;
        DispatchWithFormKeys(message);
    }
    // the owner takes the activation back before the form goes
    if (owner != nullptr) {
        // a disabled window cannot be activated by the user, and if the form went first Windows
        // could bring another program's window to the front; the owner is enabled here even if it
        // was disabled before the call
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}

void ProcessPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            // returning at once matters: the loop would otherwise keep fetching the quit request
            // it has just posted again
            return;
        }
        DispatchWithFormKeys(message);
    }
}

}  // namespace somvara::win32
