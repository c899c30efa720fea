/*
 * Does on Linux what the removal asks of the machine: a key store in an INI file, folder listing
 * and deletion, processes from /proc, and a shell that outlives the uninstaller to delete it. The
 * user's folders and the path of the running executable are fixed at construction; store and shell
 * folder paths are built from the former. Each registry call loads the store file afresh and saves
 * within the same call if it changes something, so no parsed copy lives between calls. Failures
 * come back as an empty string, false or nullopt.
 */
#include "uninstall/posix_system.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstall/platform_names.h"
#include "uninstall/registry_store.h"

extern char** environ;

namespace somvara::uninstall {
namespace {

std::string EnvironmentValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// relative values of the XDG variables are to be ignored
std::string XdgFolder(const char* variable, const std::string& home, const char* fallback)
{
    // An unset, empty or relative variable falls back to the home folder, so "/home/u" with
    // "/.config" gives "/home/u/.config". Without a home the result is empty, not a path at the
    // root.
    std::string v = EnvironmentValue(variable);
    if (!v.empty() && v.front() == '/')
        return v;
    return home.empty() ? std::string() : home + fallback;
}

std::string ReadLink(const std::string& path)
{
    std::string buffer(256, '\0');
    for (;;) {
        // readlink adds no terminator and does not report a cut path. A count equal to the buffer
        // size may therefore mean truncation: a target of 256 bytes or more doubles the buffer to
        // 512 and is read again.
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return buffer.substr(0, static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// Picks the process folders out of /proc: "1234" passes, "self" fails at its first letter, and an
// empty name is refused.
bool IsNumber(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// "$HOME/Desktop" or "/abs/path", in double quotes, shell escapes allowed
std::string UserDirValue(const std::string& quoted, const std::string& home)
{
    const auto open = quoted.find('"');
    const auto close = quoted.rfind('"');
    // Without any quote open is npos, and with a single quote both searches find the same one;
    // either way there is no value.
    if (open == std::string::npos || close == open)
        return {};
    std::string raw;
    for (std::size_t i = open + 1; i < close; ++i) {
        // The backslash is dropped and the character after it taken as it is. One standing
        // directly before the closing quote has nothing to escape and is kept.
        if (quoted[i] == '\\' && i + 1 < close)
            ++i;
        raw += quoted[i];
    }
    if (raw == "$HOME")
        return home;
    // Cutting the 5 characters of "$HOME" leaves the slash, so "$HOME/Desktop" becomes
    // "/home/u/Desktop". Other variables and relative paths are not expanded and end in the empty
    // result below.
    if (raw.rfind("$HOME/", 0) == 0)
        return home.empty() ? std::string() : home + raw.substr(5);
    if (!raw.empty() && raw.front() == '/')
        return raw;
    return {};
}

// the interpreter waits for end of input, which comes when every copy of the
// pipe's other end is closed, that is when the uninstaller has ended; the
// paths arrive as positional parameters and never become part of the script
constexpr const char* kSelfDeletionScript =
    "while read -r _; do :; done; folder=$1; shift; rm -f -- \"$@\"; cd / && rmdir -- \"$folder\"";

}  // namespace

UserFolders UserFolders::FromEnvironment()
{
    UserFolders f;
    f.home = EnvironmentValue("HOME");
    // The home folder has to be settled first, since both XDG fallbacks are built on it. Without
    // HOME it comes from the user database entry of the real user id.
    if (f.home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            f.home = pw->pw_dir;
    }
    f.configHome = XdgFolder("XDG_CONFIG_HOME", f.home, "/.config");
    f.dataHome = XdgFolder("XDG_DATA_HOME", f.home, "/.local/share");
    return f;
}

// read now: once the removal deletes this file the link gains " (deleted)"
PosixSystem::PosixSystem(UserFolders folders) : PosixSystem(std::move(folders), ReadLink("/proc/self/exe")) {}

PosixSystem::PosixSystem(UserFolders folders, std::string ownExecutable)
    : folders_(std::move(folders)), ownExecutable_(std::move(ownExecutable))
{
}

std::string PosixSystem::RegistryPath() const
{
    if (folders_.configHome.empty())
        return {};
    return folders_.configHome + "/Orvenda/registry.ini";
}

std::string PosixSystem::ReadRegistryText(const std::string& key, const std::string& value, bool createKey)
{
    const std::string path = RegistryPath();
    if (path.empty())
        return {};
    auto store = RegistryStore::Load(path);
    if (!store)
        return {};
    // The file is written only when the key is new. The answer comes from the loaded copy, so a
    // failed save does not alter it, and a key just created yields "".
    if (createKey && !store->HasKey(key)) {
        store->CreateKey(key);
        store->Save();
    }
    return store->Value(key, value).value_or(std::string());
}

bool PosixSystem::DeleteRegistryKey(const std::string& parentKey, const std::string& subkey, bool createParent)
{
    const std::string path = RegistryPath();
    if (path.empty())
        return false;
    auto store = RegistryStore::Load(path);
    if (!store)
        return false;
    if (createParent)
        store->CreateKey(parentKey);
    const bool deleted = store->DeleteKeyTree(parentKey + "\\" + subkey);
    // Save stands first so that it runs even when nothing was deleted; otherwise a parent key
    // created above would not reach the file. The result is true only if a key was deleted and the
    // file written.
    return store->Save() && deleted;
}

std::string PosixSystem::ShellFolderPath(ShellFolder which)
{
    const char* name = which == ShellFolder::Desktop ? "Desktop" : "Programs";
    if (const std::string path = RegistryPath(); !path.empty()) {
        if (auto store = RegistryStore::Load(path)) {
            // A stored value wins even when it is empty; the freedesktop folders are used only if
            // the store or the value is missing.
            if (auto stored = store->Value(PosixNames().shellFoldersKey, name))
                return *stored;
        }
    }
    if (which == ShellFolder::Desktop)
        return DesktopFromUserDirs();
    return folders_.dataHome.empty() ? std::string() : folders_.dataHome + "/applications";
}

std::string PosixSystem::DesktopFromUserDirs() const
{
    if (!folders_.configHome.empty()) {
        std::ifstream in(folders_.configHome + "/user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            const auto start = line.find_first_not_of(" \t");
            // 16 is the length of "XDG_DESKTOP_DIR=", so the value starts right behind it. A line
            // commented out with # does not match. The first match decides, even if its value
            // turns out unusable and gives "".
            if (start == std::string::npos || line.compare(start, 16, "XDG_DESKTOP_DIR=") != 0)
                continue;
            return UserDirValue(line.substr(start + 16), folders_.home);
        }
    }
    return folders_.home.empty() ? std::string() : folders_.home + "/Desktop";
}

bool PosixSystem::FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool PosixSystem::OpenExclusive(const std::string& path)
{
    // a running executable refuses to be opened for writing (ETXTBSY)
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<std::vector<FolderEntry>> PosixSystem::ListFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = e->d_type == DT_DIR;
        // Some file systems report DT_UNKNOWN for everything, so the type is then asked of stat,
        // which also follows links. A dangling link fails stat and is listed as a file.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // a link to a folder counts as a folder, as it does on other systems
            struct stat st {};
            isFolder = ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    return entries;
}

bool PosixSystem::RemoveFile(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder is unlinked like a file and its target
    // stays.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // a read-only file is kept, as a file deletion elsewhere refuses it
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return false;
    return ::unlink(path.c_str()) == 0;
}

// rmdir refuses a folder that still holds something, so leftover content is not lost here.
bool PosixSystem::RemoveFolder(const std::string& folder) { return ::rmdir(folder.c_str()) == 0; }

bool PosixSystem::SameFolder(const std::string& a, const std::string& b)
{
    // links, doubled or trailing slashes and relative spellings all reach one inode
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both numbers must agree. If either path
    // does not exist the answer is false, even for equal spellings.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::vector<ProcessEntry>> PosixSystem::Processes()
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::vector<ProcessEntry> list;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(proc)) {
        if (!IsNumber(e->d_name))
            continue;
        const std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        // A process may end between the listing and this call; it is then left out.
        if (::stat(base.c_str(), &st) != 0)
            continue;
        // a process whose executable cannot be read (another user's, a kernel
        // thread, one that just ended) keeps an empty name and matches nothing
        list.push_back({std::strtoll(e->d_name, nullptr, 10), ReadLink(base + "/exe"), st.st_uid == me});
    }
    ::closedir(proc);
    // readdir promises no order; sorting by id means that a caller taking the first match gets the
    // lowest id.
    std::sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return list;
}

bool PosixSystem::EndProcess(std::int64_t id)
{
    // kill gives 0 and negative ids a wider meaning: 0 is the caller's own process group and -1
    // every process it may signal. True means the signal was sent, not that the process is already
    // gone.
    if (id <= 0)
        return false;
    return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

std::string PosixSystem::OwnExecutable() { return ownExecutable_; }

bool PosixSystem::StartCommandInterpreter(const SelfDeletion& plan)
{
    int lifeline[2];
    // O_CLOEXEC keeps the write end out of the shell. If the shell inherited it, its own copy
    // would hold the pipe open and its read loop would never end.
    if (::pipe2(lifeline, O_CLOEXEC) != 0)
        return false;

    // With sh -c the argument after the script becomes $0, so the extra "sh" puts the folder in
    // $1. After the shift, "$@" holds just the files.
    std::vector<std::string> args = {"/bin/sh", "-c", kSelfDeletionScript, "sh", plan.folder};
    args.insert(args.end(), plan.files.begin(), plan.files.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard input does not carry the close-on-exec flag, so the read end
    // survives in the shell while the original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(lifeline[0]);
    // posix_spawn returns the error number itself. On failure no shell is waiting, so the write
    // end is closed as well.
    if (failed != 0) {
        ::close(lifeline[1]);
        return false;
    }
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 19);
    // lifeline[1] stays open on purpose: the system closes it when this process ends
    return true;
}

}  // namespace somvara::uninstall
