/*
 * Carries the wizard's requests to Qt dialogs. A request names a window or a label; the window is
 * looked up in a map and made on first need, and a label is found among its window's children by
 * object name. The map only refers to dialogs, while created_ owns those made here, so a dialog
 * made elsewhere can take part through Add and leave through Remove.
 */
#include "uninstall/wizard_windows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

#include "uninstall/frm_1.h"
#include "uninstall/frm_end.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/question.h"

namespace somvara::uninstall {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// wizard_ is built before the map and the vector, which is fine only while the Wizard constructor
// just stores the reference and asks nothing of it
WizardWindows::WizardWindows(Removal& removal) : wizard_(removal, *this) {}

WizardWindows::~WizardWindows()
{
    // the windows made here go first, while the list they leave still exists
    created_.clear();
}

void WizardWindows::Add(Window window, QDialog& form) { forms_[window] = &form; }

void WizardWindows::Remove(const QDialog& form)
{
    // matched by address; a form that was never added changes nothing
    std::erase_if(forms_, [&form](const auto& entry) { return entry.second == &form; });
}

QDialog& WizardWindows::Form(Window window)
{
    // the map is not filled here: a window that did not register itself through Add would be made
    // anew on each call
    if (const auto found = forms_.find(window); found != forms_.end())
        return *found->second;
    // the window joins the list as it is made
    switch (window) {
    case Window::frm_1: created_.push_back(std::make_unique<Tfrm_1>(*this)); break;
    case Window::frm_uninstall: created_.push_back(std::make_unique<Tfrm_uninstall>(*this)); break;
    case Window::frm_end: created_.push_back(std::make_unique<Tfrm_end>(*this)); break;
    }
    return *created_.back();
}

void WizardWindows::SetCaption(Window window, const std::string& text) { Form(window).setWindowTitle(Text(text)); }

void WizardWindows::SetText(Label label, const std::string& text)
{
    // a label without a widget of that name is skipped
    if (auto* shown = Form(WindowOf(label)).findChild<QLabel*>(QString::fromLatin1(ObjectName(label))))
        shown->setText(Text(text));
}

void WizardWindows::Show(Window window) { Form(window).show(); }

void WizardWindows::Hide(Window window) { Form(window).hide(); }

void WizardWindows::RunModal(Window window) { Form(window).exec(); }

// the cast holds only while the form added under frm_uninstall is a Tfrm_uninstall
RemovalView& WizardWindows::Progress() { return static_cast<Tfrm_uninstall&>(Form(Window::frm_uninstall)); }

bool WizardWindows::Ask(Window owner, const std::string& text) { return Question::Ask(&Form(owner), Text(text)); }

// ends every running event loop, the modal ones included, without closing windows
void WizardWindows::Terminate() { QCoreApplication::exit(0); }

}  // namespace somvara::uninstall
