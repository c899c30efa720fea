#include "uninstall/win32/application.h"

#include <windows.h>

#include <algorithm>

#include "uninstall/win32/wizard_form.h"
#include "win32/form.h"

namespace somvara::uninstall {

Application::~Application()
{
    // the windows created here go first, while the list they leave still exists
    created_.clear();
}

void Application::Add(WizardForm& form) { forms_.push_back(&form); }

void Application::Remove(WizardForm& form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
}

WizardForm* Application::Find(const std::string& objectName) const
{
    for (WizardForm* form : forms_)
        if (form->objectName() == objectName)
            return form;
    return nullptr;
}

void Application::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

int Application::Run()
{
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1)
        win32::DispatchWithFormKeys(message);
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

}  // namespace somvara::uninstall
