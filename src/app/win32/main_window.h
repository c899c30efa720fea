#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <memory>

#include "desktop/front_end.h"
#include "desktop/main_window.h"
#include "payers/win32/payer_dialog.h"
#include "win32/form.h"

namespace somvara::win32 {

// The main window "Somvara" as a native Windows window: the controls at their design
// places, bound to what the window does (desktop::MainWindow).
class Tfrm_export_xml : private desktop::WindowFrontEnd {
public:
    explicit Tfrm_export_xml(std::filesystem::path programFolder);
    ~Tfrm_export_xml() override;
    Tfrm_export_xml(const Tfrm_export_xml&) = delete;
    Tfrm_export_xml& operator=(const Tfrm_export_xml&) = delete;

    // Creates the window and its controls and runs FormCreate; the window is still hidden.
    void Create();
    // Shows the window, then tells what it must at start (FormShow) over it.
    void Show(int showCommand);
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CopyrightProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR owner);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void Command(int id, int notification);
    void Paint();
    // what a later start of the program asks for
    void ComeForward();

    void lb_copyrightMouseMove();
    void lb_copyrightMouseLeave();

    // what the behaviour asks of the window
    void SetCaption(desktop::Control control, const std::string& text) override;
    void SetToolTip(desktop::Control control, const std::string& text) override;
    void SetEnabled(desktop::Control control, bool enabled) override;
    void FillList(desktop::Control control, const std::vector<std::string>& entries, int selected) override;
    int SelectedIndex(desktop::Control control) const override;
    std::string FitMiddle(desktop::Control label, const std::string& before, const std::string& middle,
                          const std::string& after) const override;
    void SetProgressRange(int maximum) override;
    void SetProgress(int value) override;
    void SetBusy(bool busy) override;
    void ProcessPendingEvents() override;
    std::optional<std::filesystem::path> AskFile(const desktop::FileQuestion& question) override;
    bool ShowMessage(const desktop::Message& message) override;
    void ShowResult(const desktop::WrittenResult& result, desktop::ResultActions& actions) override;
    std::optional<desktop::PayerEntry> AskPayer(const desktop::PayerEntry& shown) override;
    bool OpenInShell(const std::filesystem::path& fileOrFolder) override;
    bool OpenWebPage(const std::string& address) override;
    void CloseWindow() override;

    HWND ControlHandle(desktop::Control control) const;
    HICON Picture(int resource);

    Scale scale_;
    Font font_;
    Font copyrightFont_;
    Font copyrightHotFont_;
    FormKeys keys_;
    HWND window_ = nullptr;
    std::array<HWND, desktop::kControlCount> controls_ = {};
    HWND progressBar_ = nullptr;
    HWND copyright_ = nullptr;
    HWND toolTips_ = nullptr;
    bool copyrightHot_ = false;
    int busy_ = 0;
    std::vector<HICON> pictures_;
    std::vector<HIMAGELIST> pictureLists_;
    PayerDialogPictures payerPictures_;
    // the property that marks the window as the one of its work folder, for a later start
    std::wstring instanceMark_;
    UINT comeForwardMessage_ = 0;
    desktop::MainWindow behaviour_;
};

}  // namespace somvara::win32
