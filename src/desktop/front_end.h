#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/message.h"

namespace somvara::desktop {

// The controls of the main window that its behaviour changes or reads.
enum class Control {
    cb_asmuo,
    dt_metai,
    lb_dok_pav,
    lb_action,
    btn_new,
    btn_koreguoti,
    btn_open,
    btn_valyti,
    btn_gpm312,
    btn_papildyti,
    btn_formos,
    btn_template,
    btn_close,
};
// counted up to the last control: a new one goes before btn_close or moves this
inline constexpr int kControlCount = static_cast<int>(Control::btn_close) + 1;

// The control's object name, by which the front ends and the tests find it.
inline const char* ObjectName(Control control)
{
    switch (control) {
    case Control::cb_asmuo: return "cb_asmuo";
    case Control::dt_metai: return "dt_metai";
    case Control::lb_dok_pav: return "lb_dok_pav";
    case Control::lb_action: return "lb_action";
    case Control::btn_new: return "btn_new";
    case Control::btn_koreguoti: return "btn_koreguoti";
    case Control::btn_open: return "btn_open";
    case Control::btn_valyti: return "btn_valyti";
    case Control::btn_gpm312: return "btn_gpm312";
    case Control::btn_papildyti: return "btn_papildyti";
    case Control::btn_formos: return "btn_formos";
    case Control::btn_template: return "btn_template";
    case Control::btn_close: return "btn_close";
    }
    return "";
}

// the messages and file questions are the toolkits' own, shared with the uninstaller
using ui::FileQuestion;
using ui::Message;
using ui::MessageKind;

// What the payer dialog shows and what the user confirmed in it.
struct PayerEntry {
    std::string name;
    std::string code;

    bool operator==(const PayerEntry&) const = default;
};

// What the window shows once a declaration is written, before it goes to its viewer.
struct WrittenResult {
    std::string title;  // "Deklaracija įrašyta"
    std::string path;   // the declaration's full path, selectable
    // "Ankstesnis failas perkeltas į …": where the replaced file went; empty when none was kept
    std::string kept;
    // one line an annex: its rows and pages and the two totals
    std::vector<std::string> annexLines;
    std::string warningsHeadline;       // "Įspėjimų nėra." when the list is empty
    std::vector<std::string> warnings;  // "GPM312 L!H7: text", one an entry
    bool hasSummary = false;            // the summary page was written
};

// The result window's buttons, by object name and caption.
inline constexpr const char* kResultOkButton = "btn_gerai";
inline constexpr const char* kResultSummaryButton = "btn_santrauka";
inline constexpr const char* kResultFolderButton = "btn_aplankas";
inline constexpr const char* kResultOkCaption = "Gerai";
inline constexpr const char* kResultSummaryCaption = "Peržiūrėti santrauką";
inline constexpr const char* kResultFolderCaption = "Atidaryti aplanką";

// What the result window's two other buttons do; "Gerai" (the default, Enter) closes it.
class ResultActions {
public:
    virtual ~ResultActions() = default;
    virtual void ViewSummary() = 0;
    virtual void OpenFolder() = 0;
};

// What the main window's behaviour asks of the toolkit that shows it.
class WindowFrontEnd {
public:
    virtual ~WindowFrontEnd() = default;

    virtual void SetCaption(Control control, const std::string& text) = 0;
    virtual void SetToolTip(Control control, const std::string& text) = 0;
    virtual void SetEnabled(Control control, bool enabled) = 0;
    // Replaces the entries of a drop-down list; `selected` -1 selects nothing.
    virtual void FillList(Control control, const std::vector<std::string>& entries, int selected) = 0;
    // The entry the user has chosen, -1 for none.
    virtual int SelectedIndex(Control control) const = 0;
    // `before` + `middle` + `after`, the middle shortened in its middle when the whole
    // is wider than the label.
    virtual std::string FitMiddle(Control label, const std::string& before, const std::string& middle,
                                  const std::string& after) const = 0;

    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgress(int value) = 0;
    // The hourglass while a command runs.
    virtual void SetBusy(bool busy) = 0;
    // Lets the window repaint and take the user's input during long work.
    virtual void ProcessPendingEvents() = 0;

    // Full path of the chosen file, none when the user cancels.
    virtual std::optional<std::filesystem::path> AskFile(const FileQuestion& question) = 0;
    // True when the user chose the message's action button.
    virtual bool ShowMessage(const Message& message) = 0;
    // Shows the result window modally until it is closed; its buttons call `actions`.
    virtual void ShowResult(const WrittenResult& result, ResultActions& actions) = 0;
    // Runs the payer dialog "Asmuo" modally with `shown` filled in; none when cancelled.
    virtual std::optional<PayerEntry> AskPayer(const PayerEntry& shown) = 0;

    // The desktop's "open"; true when a program took it.
    virtual bool OpenInShell(const std::filesystem::path& fileOrFolder) = 0;
    virtual bool OpenWebPage(const std::string& address) = 0;

    virtual void CloseWindow() = 0;
};

}  // namespace somvara::desktop
