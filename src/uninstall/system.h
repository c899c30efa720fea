#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace somvara::uninstall {

enum class ShellFolder { Desktop, Programs };

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // folders and volume labels are never deleted as files
};

struct ProcessEntry {
    std::int64_t id = 0;
    std::string executable;  // as the system reports it; may carry a folder
    bool ownedByCurrentUser = false;
};

// what the interpreter is asked to do once this process has ended
struct SelfDeletion {
    std::vector<std::string> files;
    std::string folder;  // removed only when empty
};

// Everything the removal touches on the machine. Every operation reports
// failure by its result and never throws; the removal passes failures over.
class System {
public:
    virtual ~System() = default;

    // a missing key or value, and a store that cannot be read, give ""
    virtual std::string ReadRegistryText(const std::string& key, const std::string& value, bool createKey) = 0;
    // deletes parentKey\subkey with all its values and subkeys
    virtual bool DeleteRegistryKey(const std::string& parentKey, const std::string& subkey, bool createParent) = 0;
    virtual std::string ShellFolderPath(ShellFolder which) = 0;

    virtual bool FileExists(const std::string& path) = 0;
    // true when the file could be opened for exclusive reading and writing
    virtual bool OpenExclusive(const std::string& path) = 0;
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool RemoveFolder(const std::string& folder) = 0;
    // true when both name one existing folder, however each is spelt
    virtual bool SameFolder(const std::string& a, const std::string& b) = 0;

    virtual std::optional<std::vector<ProcessEntry>> Processes() = 0;
    virtual bool EndProcess(std::int64_t id) = 0;

    virtual std::string OwnExecutable() = 0;
    // starts the hidden command interpreter at idle priority; it is not waited for
    virtual bool StartCommandInterpreter(const SelfDeletion& plan) = 0;
};

}  // namespace somvara::uninstall
