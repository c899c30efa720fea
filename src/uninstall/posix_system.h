#pragma once

#include <string>

#include "uninstall/system.h"

namespace somvara::uninstall {

// The folders of the current user that the Linux backend works from.
struct UserFolders {
    std::string home;
    std::string configHome;  // $XDG_CONFIG_HOME or ~/.config
    std::string dataHome;    // $XDG_DATA_HOME or ~/.local/share

    static UserFolders FromEnvironment();
};

// Linux backend: the key store is <configHome>/Orvenda/registry.ini, shell
// folders come from the store or the freedesktop user folders, processes from
// /proc, and the command interpreter is /bin/sh.
class PosixSystem final : public System {
public:
    explicit PosixSystem(UserFolders folders);
    // as if this process had been started from `ownExecutable`
    PosixSystem(UserFolders folders, std::string ownExecutable);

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
    std::string RegistryPath() const;
    std::string DesktopFromUserDirs() const;

    UserFolders folders_;
    std::string ownExecutable_;
};

}  // namespace somvara::uninstall
