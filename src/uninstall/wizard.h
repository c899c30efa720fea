#pragma once

#include <string>
#include <vector>

#include "uninstall/removal.h"

namespace somvara::uninstall {

// The uninstaller's three windows, by their object names.
enum class Window { frm_1, frm_uninstall, frm_end };

// The labels whose text the windows get when they are created.
enum class Label { lb_1, lb_2, lb_pav1, lb_pav2, lb_end1, lb_kept };

const char* ObjectName(Window window);
const char* ObjectName(Label label);
// the window a label stands on
Window WindowOf(Label label);

// The final window's sentence naming the user's files left in `folder`; empty when none.
std::string KeptSentence(const std::string& folder, const std::vector<std::string>& kept);

// What the wizard's flow asks of the toolkit that shows its windows.
class WizardFrontEnd {
public:
    virtual ~WizardFrontEnd() = default;

    virtual void SetCaption(Window window, const std::string& text) = 0;
    virtual void SetText(Label label, const std::string& text) = 0;
    // Shows the window, created first when there is none by its name.
    virtual void Show(Window window) = 0;
    virtual void Hide(Window window) = 0;
    // Runs the window modally until the program is told to end.
    virtual void RunModal(Window window) = 0;
    // The progress window's bar and status line.
    virtual RemovalView& Progress() = 0;
    // The Yes/No question over `owner`; true for Yes.
    virtual bool Ask(Window owner, const std::string& text) = 0;
    // Stops every message loop, the modal ones included, without closing any window.
    virtual void Terminate() = 0;
};

// How the user goes through the uninstaller, whatever toolkit shows it: the welcome window asks,
// the progress window shows the removal, the final window ends the program and deletes the
// uninstaller. The front end calls the handlers when the user acts.
class Wizard {
public:
    Wizard(Removal& removal, WizardFrontEnd& front);

    // The creation handler of each window; the welcome window comes first, it sets the title
    // the others show.
    void FormCreate(Window window);

    // welcome "Toliau"
    void btn_nextClick();
    // "Atšaukti" of the welcome or the progress window
    void btn_cancelClick(Window window);
    // final "Baigta", either of its two buttons
    void btn_closeClick();
    // Whether the window may close (close box, Alt+F4); it may ask first.
    bool FormClose(Window window);

    // Removes the installation in the progress window, then shows the final window modally.
    void Instaling();

private:
    bool AskCancel(Window owner);
    void End();

    Removal& removal_;
    WizardFrontEnd& front_;
    std::string ProgramTitle;
    bool terminated_ = false;
    bool selfDeleted_ = false;
};

}  // namespace somvara::uninstall
