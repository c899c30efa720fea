#pragma once

#include <memory>
#include <string>
#include <vector>

namespace somvara::uninstall {

class Removal;
class WizardForm;

// What the uninstaller's windows share: the list of its windows, by which a window finds
// another by name, and the request to end the program.
class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    void Add(WizardForm& form);
    void Remove(WizardForm& form);
    WizardForm* Find(const std::string& objectName) const;

    // the window named `objectName`; created (hidden, owned here) when there is none
    template <class Form>
    Form& LookUp(const std::string& objectName, Removal& removal)
    {
        if (auto* found = dynamic_cast<Form*>(Find(objectName)))
            return *found;
        auto created = std::make_unique<Form>(*this, removal);
        created->Create();
        Form& form = *created;
        created_.push_back(std::move(created));
        return form;
    }

    // Stops the message loops, the modal ones included, without closing any window.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Runs the messages of every window until the program is told to end; its exit code.
    int Run();

private:
    std::vector<WizardForm*> forms_;
    std::vector<std::unique_ptr<WizardForm>> created_;
    bool terminated_ = false;
};

}  // namespace somvara::uninstall
