#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/form.h"

namespace somvara::uninstall {

class Application;

// How a wizard window looks: its caption bar's buttons, client size and colours.
struct FormDesign {
    const char* objectName;
    const wchar_t* className;
    DWORD style;  // the caption bar's buttons come from WS_SYSMENU, WS_MINIMIZEBOX
    int clientWidth;
    int clientHeight;
    COLORREF background;
    int panelHeight;  // the button band along the bottom edge, in the button face colour
};

// A window of the uninstaller: created hidden and centred on the screen, its controls
// laid out in design pixels, known to the application by its object name.
class WizardForm {
public:
    WizardForm(Application& application, const FormDesign& design);
    virtual ~WizardForm();
    WizardForm(const WizardForm&) = delete;
    WizardForm& operator=(const WizardForm&) = delete;

    // Creates the window and its controls, then runs FormCreate; the window stays hidden.
    void Create();
    void Show();
    void Hide();
    HWND handle() const { return window_; }
    const std::string& objectName() const { return objectName_; }

protected:
    virtual void CreateControls() = 0;
    virtual void FormCreate() = 0;
    // a button of the window was clicked
    virtual void Clicked(int id) = 0;
    // the window is asked to close (close box, Alt+F4, WM_CLOSE); it never closes by itself
    virtual void Closing() {}

    HWND AddLabel(const char* name, const std::string& text, win32::ControlPlace place, HFONT font = nullptr);
    HWND AddButton(const char* name, const std::string& text, win32::ControlPlace place, int id, bool isDefault,
                   int picture = 0, bool pictureOnRight = false);
    HWND AddPicture(const char* name, int resource, win32::ControlPlace place);
    HWND AddControl(const char* name, const wchar_t* className, DWORD style, win32::ControlPlace place);
    // the control that has the focus when the window is shown
    void SetFirstFocus(HWND control) { firstFocus_ = control; }

    Application& application_;
    win32::Scale scale_;
    win32::Font font_;
    win32::Font headingFont_;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBackground(HDC context);

    FormDesign design_;
    std::string objectName_;
    HWND window_ = nullptr;
    HWND firstFocus_ = nullptr;
    HWND lastFocus_ = nullptr;
    HBRUSH background_;
    win32::FormKeys keys_;
    std::vector<HICON> glyphs_;
    std::vector<HIMAGELIST> glyphLists_;
    std::vector<HBITMAP> pictures_;
};

}  // namespace somvara::uninstall
