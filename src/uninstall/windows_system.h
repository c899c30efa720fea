#pragma once

#include <string>

#include "uninstall/system.h"

namespace somvara::uninstall {

// Windows backend: keys under HKEY_CURRENT_USER, the shell folders of the
// current user, a toolhelp process walk, and the command interpreter named by
// COMSPEC. Paths are UTF-8 here and UTF-16 towards the system.
class WindowsSystem final : public System {
public:
    WindowsSystem();
    // as if this process had been started from `ownExecutable`
    explicit WindowsSystem(std::string ownExecutable);

    std::string ReadRegistryText(const std::string& key, const std::string& value, bool createKey) override;
    bool DeleteRegistryKey(const std::string& parentKey, const std::string& subkey, bool createParent) override;
    std::string ShellFolderPath(ShellFolder which) override;

    bool FileExists(const std::string& path) override;
    bool OpenExclusive(const std::string& path) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override;
    bool RemoveFile(const std::string& path) override;
    bool RemoveFolder(const std::string& folder) override;
    bool SameFolder(const std::string& a, const std::string& b) override;

    std::optional<std::vector<ProcessEntry>> Processes() override;
    bool EndProcess(std::int64_t id) override;

    std::string OwnExecutable() override;
    bool StartCommandInterpreter(const SelfDeletion& plan) override;

private:
    std::string ownExecutable_;
};

}  // namespace somvara::uninstall
