#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

namespace somvara::win32 {

// The forms' cream background.
inline constexpr COLORREF kCream = RGB(255, 251, 240);

// Turns the design's pixels, laid out at 96 dots per inch, into the screen's.
class Scale {
public:
    explicit Scale(int dotsPerInch) : dotsPerInch_(dotsPerInch) {}
    int operator()(int designPixels) const { return MulDiv(designPixels, dotsPerInch_, 96); }

private:
    int dotsPerInch_;
};

// The scale of the screen the program runs on.
Scale ScreenScale();

// A font owned by whoever holds it.
class Font {
public:
    // `characterHeight` in design pixels, as a form designer gives it.
    Font(const wchar_t* face, int characterHeight, bool bold, const Scale& scale);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT handle() const { return font_; }

private:
    HFONT font_;
};

// A control of a form, placed in the form's client area in design pixels.
struct ControlPlace {
    int left = 0;
    int top = 0;
    // 0 for a label: sized to its text
    int width = 0;
    int height = 0;
};

// Creates a child control that tests and tools find by its object name.
HWND CreateControl(HWND form, const char* objectName, const wchar_t* className, const std::string& text, DWORD style,
                   ControlPlace place, int id, const Scale& scale, HFONT font, DWORD extendedStyle = 0);
// Sizes a label to its text in its font, keeping its top left corner.
void FitLabelToText(HWND label);
// Creates a child control at `place`, in client pixels already scaled, for windows laid out as
// they go (message boxes); an edit gets a field's sunken edge.
HWND AddChild(HWND parent, HFONT font, const char* objectName, const wchar_t* className, const std::wstring& text,
              DWORD style, RECT place, int id = 0);
// The height of `text` wrapped to `width` in `font`.
int WrappedTextHeight(HWND window, HFONT font, const std::wstring& text, int width);
// A label drawn on the window's face (the answer to WM_CTLCOLORSTATIC), and the face itself
// filled (the answer to WM_ERASEBKGND).
LRESULT LabelOnFace(WPARAM context);
LRESULT EraseFace(HWND window, WPARAM context);

// Shows `picture` left of a button's caption (or where `align` says), and a greyed copy of it
// while the button is disabled. The returned list holds the pictures and must outlive the button.
HIMAGELIST SetButtonPicture(HWND button, HICON picture, int side, UINT align = BUTTON_IMAGELIST_ALIGN_LEFT);

// The name a window is known by, kept where other processes can read it too: a global
// atom in the window property "SomvaraObjectName".
void SetObjectName(HWND window, const char* name);
void ForgetObjectName(HWND window);
// Forgets the names of a form and of every control in it; global atoms outlive the program.
void ForgetObjectNames(HWND form);

// The object name of a window; empty when it has none.
std::string ObjectName(HWND window);
// The control of `form` named `name`, at any depth; null when there is none.
HWND FindNamedControl(HWND form, const std::string& name);

std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);

// The object a form's window was created for (the last argument of CreateWindowExW): kept
// with the window when it is created, null before then.
template <typename Form>
Form* FormOfWindow(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    return reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A window of the program: registers its class once with the cream background.
void RegisterFormClass(const wchar_t* className, WNDPROC procedure, HICON icon);
// The outer size of a window of `style` whose client area is `clientWidth` x `clientHeight`.
SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle);
// Where a window of `size` stands centred over `owner`, or over the screen's work area.
POINT CentredOver(HWND owner, SIZE size);

// How a form takes Enter and Esc, as a Windows form does: Enter presses the focused button
// (elsewhere does `enter`), Esc does `escape`; Tab moves between the controls.
struct FormKeys {
    std::function<void()> escape;
    // Enter where no button has the focus; none: Enter does nothing there
    std::function<void()> enter;
};
// Gives `form`'s keys to `keys` from now on; `keys` must outlive the form's messages.
void AttachFormKeys(HWND form, FormKeys* keys);
// Dispatches one message, with the keys of the form it is for.
void DispatchWithFormKeys(MSG& message);
// Runs messages until `finished` holds, with `form` modal over `owner`. A quit request
// ends it too and is passed on.
void RunModal(HWND form, HWND owner, const bool& finished);
// Handles what is waiting and returns.
void ProcessPendingMessages();

}  // namespace somvara::win32
