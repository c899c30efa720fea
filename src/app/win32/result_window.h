#pragma once

#include <windows.h>

#include "desktop/front_end.h"
#include "win32/form.h"

namespace somvara::win32 {

// The window after a declaration is written: the path in a read-only field, a line for each
// annex, the warnings one a line in a read-only field that wraps and copies, and the buttons
// "Gerai" (Enter, Esc), "Peržiūrėti santrauką" and "Atidaryti aplanką".
class ResultWindow {
public:
    ResultWindow(HWND owner, const desktop::WrittenResult& result, desktop::ResultActions& actions);
    ~ResultWindow();
    ResultWindow(const ResultWindow&) = delete;
    ResultWindow& operator=(const ResultWindow&) = delete;

    // Makes the window and its controls, not shown yet.
    void Create();
    // Shows it modally over the owner until it is closed.
    void Run();
    HWND handle() const { return window_; }
    bool closed() const { return closed_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND Add(const char* name, const wchar_t* className, const std::wstring& text, DWORD style, RECT place, int id = 0);
    SIZE Layout();

    HWND owner_;
    const desktop::WrittenResult& result_;
    desktop::ResultActions& actions_;
    Scale scale_;
    HFONT font_;
    FormKeys keys_;
    HWND window_ = nullptr;
    bool closed_ = false;
};

}  // namespace somvara::win32
