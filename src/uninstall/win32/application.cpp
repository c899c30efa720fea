/*
 * Carries the wizard's requests to native windows: each names a window, which is looked up among
 * the listed ones and created if absent. forms_ holds plain pointers to the windows that were
 * added, while created_ owns those made here. Run handles messages until Terminate posts the quit
 * message; the modal loops also receive the terminated_ flag.
 */
#include "uninstall/win32/application.h"

#include <windows.h>

#include <algorithm>

#include "uninstall/win32/frm_1.h"
#include "uninstall/win32/frm_end.h"
#include "uninstall/win32/frm_uninstall.h"
#include "uninstall/win32/question.h"
#include "uninstall/win32/wizard_form.h"
#include "win32/form.h"

namespace somvara::uninstall {

Application::Application(Removal& removal) : wizard_(removal, *this) {}

Application::~Application()
{
    // the windows created here go first, while the list they leave still exists
    created_.clear();
}

void Application::Add(WizardForm& form) { forms_.push_back(&form); }

void Application::Remove(WizardForm& form) { std::erase(forms_, &form); }

WizardForm* Application::Find(const std::string& objectName) const
{
    for (WizardForm* form : forms_)
        if (form->objectName() == objectName)
            return form;
    return nullptr;
}

WizardForm& Application::Form(Window window)
{
    // Looking up by name first means a listed window is used again instead of being made twice.
    if (WizardForm* found = Find(ObjectName(window)))
        return *found;
    switch (window) {
    case Window::frm_1: created_.push_back(std::make_unique<Tfrm_1>(*this)); break;
    case Window::frm_uninstall: created_.push_back(std::make_unique<Tfrm_uninstall>(*this)); break;
    case Window::frm_end: created_.push_back(std::make_unique<Tfrm_end>(*this)); break;
    }
    created_.back()->Create();
    return *created_.back();
}

void Application::SetCaption(Window window, const std::string& text)
{
    win32::SetWindowTextUtf8(Form(window).handle(), text);
}

void Application::SetText(Label label, const std::string& text)
{
    win32::SetWindowTextUtf8(win32::FindNamedControl(Form(WindowOf(label)).handle(), ObjectName(label)), text);
}

void Application::Show(Window window) { Form(window).Show(); }

void Application::Hide(Window window) { Form(window).Hide(); }

void Application::RunModal(Window window) { win32::RunModal(Form(window).handle(), nullptr, terminated_); }

// The cast is unchecked, so only a Tfrm_uninstall may be listed under this window's name.
RemovalView& Application::Progress() { return static_cast<Tfrm_uninstall&>(Form(Window::frm_uninstall)); }

bool Application::Ask(Window owner, const std::string& text) { return AskQuestion(Form(owner).handle(), text); }

// stops the message loops, the modal ones included, without closing any window
void Application::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

int Application::Run()
{
    MSG message;
    BOOL got;
    // GetMessageW returns 0 for the quit message but -1 on failure, which a plain truth test would
    // take for a message. A quit gives its own exit code, a failure 1.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1)
        win32::DispatchWithFormKeys(message);
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

}  // namespace somvara::uninstall
