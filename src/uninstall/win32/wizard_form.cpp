/*
 * Gives the wizard's windows their shared frame: creation, controls, painting, focus and clean-up,
 * while derived classes supply the design and the reactions. Create makes the window, lets
 * CreateControls fill it and then calls FormCreate; Show comes after that. Messages enter through
 * the static Procedure, which finds the form and passes them to Handle, and from there clicks
 * reach Clicked and close requests reach Closing. The form owns the brush, icons, image lists and
 * bitmaps its controls show.
 */
#include "uninstall/win32/wizard_form.h"

#include <commctrl.h>

#include "uninstall/win32/application.h"
#include "uninstall/win32/pictures.h"

namespace somvara::uninstall {
namespace {

constexpr int kGlyphSide = 16;

// A 32-bit picture with alpha laid on `background`, as a plain bitmap a label can show.
HBITMAP PictureOn(int resource, COLORREF background)
{
    // LR_CREATEDIBSECTION keeps the pixels in memory the program can reach; without it GetObjectW
    // would not fill a DIBSECTION and no blending could follow.
    const auto picture = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    DIBSECTION layout = {};
    if (picture == nullptr || GetObjectW(picture, sizeof layout, &layout) != sizeof layout ||
        layout.dsBm.bmBitsPixel != 32)
        return picture;
    auto* pixel = static_cast<BYTE*>(layout.dsBm.bmBits);
    // Blue comes first because that is the byte order of a 32-bit bitmap. Its rows have no
    // padding, so the loop can walk the pixels as one run.
    const int channels[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (LONG i = 0; i < layout.dsBm.bmWidth * layout.dsBm.bmHeight; ++i, pixel += 4) {
        const int alpha = pixel[3];
        // A weighted mean per channel: value 100 with alpha 128 on background 255 gives (100 * 128
        // + 255 * 127) / 255 = 177. Alpha 0 leaves the pure background, alpha 255 the pure
        // picture.
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<BYTE>((pixel[c] * alpha + channels[c] * (255 - alpha)) / 255);
        pixel[3] = 255;
    }
    return picture;
}

}  // namespace

WizardForm::WizardForm(Application& application, const FormDesign& design)
    : application_(application),
      scale_(win32::ScreenScale()),
      // Arial 9 points and, for the headings, 12 points bold
      font_(L"Arial", 12, false, scale_),
      headingFont_(L"Arial", 16, true, scale_),
      design_(design),
      objectName_(design.objectName),
      background_(CreateSolidBrush(design.background))
{
    // Enter presses the focused button; Esc does nothing in the wizard
    keys_.escape = [] {};
    application_.Add(*this);
}

WizardForm::~WizardForm()
{
    // The application forgets the form first, so it holds no reference to one that is being taken
    // apart.
    application_.Remove(*this);
    if (window_ != nullptr && IsWindow(window_)) {
        win32::ForgetObjectNames(window_);
        DestroyWindow(window_);
    }
    // The buttons and labels used these until the window was destroyed, so they are freed after
    // it.
    for (const HIMAGELIST list : glyphLists_)
        ImageList_Destroy(list);
    for (const HICON glyph : glyphs_)
        DestroyIcon(glyph);
    for (const HBITMAP picture : pictures_)
        DeleteObject(picture);
    DeleteObject(background_);
}

// Cannot be called from the constructor: CreateControls and FormCreate are virtual and need the
// derived object to be complete.
void WizardForm::Create()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::RegisterFormClass(design_.className, &WizardForm::Procedure,
                             LoadIconW(instance, MAKEINTRESOURCEW(UNINSTALL_ICON_PROGRAM)));
    // Keeps PaintBackground from drawing over the controls, which would make them flicker.
    const DWORD style = design_.style | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_CONTROLPARENT;
    const SIZE outer =
        win32::OuterSize(scale_(design_.clientWidth), scale_(design_.clientHeight), style, extendedStyle);
    const POINT place = win32::CentredOver(nullptr, outer);
    // The result is not stored here, because Procedure has already set window_ during this call.
    // The last argument, `this`, is what lets it find the form.
    CreateWindowExW(extendedStyle, design_.className, L"", style, place.x, place.y, outer.cx, outer.cy, nullptr,
                    nullptr, instance, this);
    win32::SetObjectName(window_, design_.objectName);
    CreateControls();
    win32::AttachFormKeys(window_, &keys_);
    FormCreate();
}

void WizardForm::Show()
{
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    if (firstFocus_ != nullptr)
        SetFocus(firstFocus_);
    // Paints at once instead of waiting until the message queue is empty.
    UpdateWindow(window_);
}

void WizardForm::Hide() { ShowWindow(window_, SW_HIDE); }

HWND WizardForm::AddControl(const char* name, const wchar_t* className, DWORD style, win32::ControlPlace place)
{
    return win32::CreateControl(window_, name, className, "", style, place, 0, scale_, font_.handle());
}

HWND WizardForm::AddLabel(const char* name, const std::string& text, win32::ControlPlace place, HFONT font)
{
    // SS_NOPREFIX shows an ampersand in the text as it is, where a label would otherwise underline
    // the next letter.
    return win32::CreateControl(window_, name, WC_STATICW, text, SS_LEFT | SS_NOPREFIX, place, 0, scale_,
                                font != nullptr ? font : font_.handle());
}

HWND WizardForm::AddButton(const char* name, const std::string& text, win32::ControlPlace place, int id, bool isDefault,
                           int picture, bool pictureOnRight)
{
    const DWORD style = (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
    const HWND button = win32::CreateControl(window_, name, WC_BUTTONW, text, style, place, id, scale_, font_.handle());
    // Resource number 0 means a button without a picture. The icon is loaded at the scaled size,
    // and both it and its image list are stored for the destructor.
    if (picture != 0) {
        const int side = scale_(kGlyphSide);
        const auto glyph = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
        glyphs_.push_back(glyph);
        glyphLists_.push_back(win32::SetButtonPicture(
            button, glyph, side, pictureOnRight ? BUTTON_IMAGELIST_ALIGN_RIGHT : BUTTON_IMAGELIST_ALIGN_LEFT));
    }
    return button;
}

HWND WizardForm::AddPicture(const char* name, int resource, win32::ControlPlace place)
{
    // the label keeps the design's size whatever the bitmap's, so it scales with the screen
    const HWND label = AddControl(name, WC_STATICW, SS_BITMAP | SS_REALSIZECONTROL, place);
    const HBITMAP picture = PictureOn(resource, design_.background);
    pictures_.push_back(picture);
    SendMessageW(label, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    // Sets the size once the image is in place; SWP_NOMOVE makes the call ignore the two zeros
    // given as position.
    SetWindowPos(label, nullptr, 0, 0, scale_(place.width), scale_(place.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return label;
}

LRESULT CALLBACK WizardForm::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE; with no form to be
    // found they get the default handling.
    auto* form = win32::FormOfWindow<WizardForm>(window, message, lParam);
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // the handle is known from the first message on, before CreateWindowExW returns it
    if (message == WM_NCCREATE)
        form->window_ = window;
    return form->Handle(message, wParam, lParam);
}

void WizardForm::PaintBackground(HDC context)
{
    RECT client;
    GetClientRect(window_, &client);
    RECT panel = client;
    // Unscaled, a client height of 382 with a band of 45 puts the band's top at 337, the kPanelTop
    // of the progress window. A height of 0 leaves no band to fill.
    panel.top = client.bottom - scale_(design_.panelHeight);
    RECT face = client;
    face.bottom = panel.top;
    FillRect(context, &face, background_);
    if (panel.top < panel.bottom)
        FillRect(context, &panel, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT WizardForm::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A control sends its handle in lParam; menus and accelerators send 0 there and are
        // ignored.
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
            Clicked(LOWORD(wParam));
        return 0;
    case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_CTLCOLORSTATIC: {
        // the labels stand on the window's own colour, never on the button band
        const HDC context = reinterpret_cast<HDC>(wParam);
        SetBkColor(context, design_.background);
        SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
        // The returned brush fills the label behind its text, so it has to match the colour set by
        // SetBkColor. The form keeps ownership of it.
        return reinterpret_cast<LRESULT>(background_);
    }
    case WM_CTLCOLORBTN:
        // the corners around the buttons' rounded frames, on the button band
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_ACTIVATE:
        // the control that had the focus gets it back, as in a dialog
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            // Focus outside this window is not remembered, so a later activation cannot send it
            // elsewhere.
            if (focus != nullptr && IsChild(window_, focus))
                lastFocus_ = focus;
        }
        // On activation the default handling gives the focus to the window itself, and WM_SETFOCUS
        // then passes it to a control.
        break;
    case WM_SETFOCUS: {
        const HWND focus = lastFocus_ != nullptr ? lastFocus_ : firstFocus_;
        if (focus != nullptr)
            SetFocus(focus);
        return 0;
    }
    // Not passed on, because the default handling of WM_CLOSE would destroy the window.
    case WM_CLOSE: Closing(); return 0;
    case WM_NCDESTROY: {
        // The last message a window gets. Clearing window_ stops the destructor from destroying it
        // again, while the local copy still serves the default handling.
        const HWND gone = window_;
        window_ = nullptr;
        return DefWindowProcW(gone, message, wParam, lParam);
    }
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace somvara::uninstall
