#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uninstall/wizard.h"

namespace somvara::uninstall {

class WizardForm;

// The uninstaller's windows as native Windows windows: the list of them, by which one is found
// by its name and a missing one is made, and the flow's requests carried to them.
class Application final : public WizardFrontEnd {
public:
    explicit Application(Removal& removal);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application() override;

    Wizard& wizard() { return wizard_; }
    void Add(WizardForm& form);
    void Remove(WizardForm& form);
    WizardForm* Find(const std::string& objectName) const;

    // Runs the messages of every window until the program is told to end; its exit code.
    int Run();

    void SetCaption(Window window, const std::string& text) override;
    void SetText(Label label, const std::string& text) override;
    void Show(Window window) override;
    void Hide(Window window) override;
    void RunModal(Window window) override;
    RemovalView& Progress() override;
    bool Ask(Window owner, const std::string& text) override;
    void Terminate() override;

private:
    // the window, created (hidden, owned here) when there is none
    WizardForm& Form(Window window);

    Wizard wizard_;
    std::vector<WizardForm*> forms_;
    std::vector<std::unique_ptr<WizardForm>> created_;
    bool terminated_ = false;
};

}  // namespace somvara::uninstall
