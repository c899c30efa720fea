#pragma once

#include <map>
#include <memory>
#include <vector>

#include "uninstall/wizard.h"

class QDialog;

namespace somvara::uninstall {

// The wizard's windows in Qt: each window joins when it is made, one that is missing is made
// when the flow needs it, and the flow's requests reach their widgets.
class WizardWindows final : public WizardFrontEnd {
public:
    explicit WizardWindows(Removal& removal);
    ~WizardWindows() override;
    WizardWindows(const WizardWindows&) = delete;
    WizardWindows& operator=(const WizardWindows&) = delete;

    Wizard& wizard() { return wizard_; }
    void Add(Window window, QDialog& form);
    void Remove(const QDialog& form);

    void SetCaption(Window window, const std::string& text) override;
    void SetText(Label label, const std::string& text) override;
    void Show(Window window) override;
    void Hide(Window window) override;
    void RunModal(Window window) override;
    RemovalView& Progress() override;
    bool Ask(Window owner, const std::string& text) override;
    void Terminate() override;

private:
    QDialog& Form(Window window);

    Wizard wizard_;
    std::map<Window, QDialog*> forms_;
    std::vector<std::unique_ptr<QDialog>> created_;
};

}  // namespace somvara::uninstall
