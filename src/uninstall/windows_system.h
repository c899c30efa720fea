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

  std::string readRegistryText(const std::string& key, const std::string& value,
                               bool createKey) override;
  bool deleteRegistryKey(const std::string& parentKey, const std::string& subkey,
                         bool createParent) override;
  std::string shellFolder(ShellFolder which) override;

  bool fileExists(const std::string& path) override;
  bool openExclusive(const std::string& path) override;
  std::optional<std::vector<FolderEntry>> listFolder(const std::string& folder) override;
  bool deleteFile(const std::string& path) override;
  bool removeFolder(const std::string& folder) override;
  bool sameFolder(const std::string& a, const std::string& b) override;

  std::optional<std::vector<ProcessEntry>> processes() override;
  bool terminateProcess(std::int64_t id) override;

  std::string ownExecutable() override;
  bool startCommandInterpreter(const SelfDeletion& plan) override;

 private:
  std::string ownExecutable_;
};

}  // namespace somvara::uninstall
