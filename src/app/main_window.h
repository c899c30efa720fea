/*
 * Declares the Qt side of a split between widgets and behaviour. The constructor is handed the
 * dialogs and the desktop shell, and behaviour_ holds the window's logic. Its requests come back
 * through the WindowFrontEnd overrides, which name a widget by its desktop::Control value instead
 * of by pointer. The base is private, so outside code cannot use the window as a front end; the
 * class itself passes that interface on.
 */
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "declaration/row.h"
#include "desktop/front_end.h"
#include "desktop/main_window.h"

namespace Ui {
class frm_export_xml;
}

namespace somvara {

class DesktopShell;
class UserDialogs;

// The main window "Somvara" in Qt: the widgets of main_window.ui, bound to what the
// window does (desktop::MainWindow).
class Tfrm_export_xml : public QWidget, private desktop::WindowFrontEnd {
    Q_OBJECT

public:
    // Both dialogs and shell are kept as references in dialogs_ and shell_, so they must outlive
    // the window.
    Tfrm_export_xml(std::filesystem::path programFolder, UserDialogs& dialogs, DesktopShell& shell,
                    QWidget* parent = nullptr);
    // Declared here and defined where Ui::frm_export_xml is a complete type: the unique_ptr below
    // cannot delete a class that is merely forward declared.
    ~Tfrm_export_xml() override;

    // What the window holds besides its visible controls.
    std::optional<QString> ChosenWorkbook() const;
    std::optional<QString> SelectedPayerCode() const;
    // The reference points into behaviour_, so it is valid no longer than the window.
    const RowLists& Rows() const { return behaviour_.Rows(); }

    // Brings the window, and the dialog it shows if any, to the front of the screen.
    void ComeForward();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lb_copyrightMouseMove();
    void lb_copyrightMouseLeave();

    // what the behaviour asks of the widgets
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

    QWidget* Widget(desktop::Control control) const;

    std::unique_ptr<Ui::frm_export_xml> ui;
    // One slot per Control value, null until filled. The pointers own nothing.
    std::array<QWidget*, desktop::kControlCount> widgets_ = {};
    UserDialogs& dialogs_;
    DesktopShell& shell_;
    // Members are built in the order they stand here and destroyed in reverse, so the widget
    // table, dialogs and shell exist before the behaviour and are still there while it is
    // destroyed.
    desktop::MainWindow behaviour_;
    bool shownOnce_ = false;
};

}  // namespace somvara
