#pragma once

#include <string>
#include <vector>

#include "uninstall/platform_names.h"
#include "uninstall/system.h"

namespace somvara::uninstall {

// Where the removal shows how far it is.
class RemovalView {
public:
    virtual ~RemovalView() = default;
    virtual void SetProgressMax(int max) = 0;
    virtual void AdvanceProgress(int step) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ProcessEvents() = 0;
};

// Removes the installation: product key, running main program, plain files of
// the install folder, shortcuts and menu folders, and at the end the
// uninstaller itself. Every step is tried once; a failing step is passed over.
// The user's own files stay: the payer list, the settings and the folders
// formos and sablonas.
class Removal {
public:
    Removal(System& system, PlatformNames names);

    void RemoveInstallation(RemovalView& view);
    bool ApplicationUse(const std::string& fName);
    void KillProcess(const std::string& Name);
    void SelfDelete();

    const std::string& InstallDir() const { return installDir_; }
    // The user's files and folders (a folder ending in the separator) left in InstallDir(),
    // known once the installation is removed.
    const std::vector<std::string>& KeptUserFiles() const { return kept_; }

private:
    std::string OwnFolder();
    void DeleteInstallFolderFiles();
    void DeleteShortcuts(const std::string& desktop, const std::string& programs);
    std::string Join(const std::string& folder, const std::string& name) const;

    System& system_;
    PlatformNames names_;
    std::string installDir_;
    std::vector<std::string> kept_;
};

}  // namespace somvara::uninstall
