/*
 * Runs the uninstaller's POSIX layer against a real file system and real processes, inside
 * temporary home folders. A disk test writes its files into a TempHome, builds a PosixSystem from
 * home.folders(), calls it and then reads the folder back. The process tests start children
 * through Spawn and hand each pid to a Children object, which ends them even when an ASSERT leaves
 * the test early. What other processes do is read from /proc, so these tests need Linux;
 * Eventually polls for states that come about in another process's time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fake_system.h"
#include "temp_home.h"
#include "uninstall/posix_system.h"
#include "uninstall/removal.h"

extern char** environ;

namespace somvara::uninstall {
namespace {

namespace fs = std::filesystem;
using testing::RecordingView;
using testing::TempHome;

const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kProductKey = kUninstallKey + "\\Somvara";
const std::string kStore = ".config/Orvenda/registry.ini";

// Up to 200 tries 50 ms apart, so about ten seconds before it gives up. The condition runs
// repeatedly and may store what it found, as the self-deletion test does with the interpreter's
// pid.
bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Returns the pid, or -1 when nothing was started. A non-negative `input` becomes the child's
// standard input; the caller still owns that descriptor and closes it.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int input = -1)
{
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once args is complete: a later insertion could move the strings and
    // leave argv pointing at freed memory.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate loses the close-on-exec flag, so a pipe opened with O_CLOEXEC reaches the
    // child as its standard input and under no other number.
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// empty when the process is gone, also when it ends while the file is read (the read then
// fails with ESRCH, which a stream would throw)
std::string ProcFile(pid_t pid, const char* name)
{
    const int file = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(file);
    return got < 0 ? std::string() : text;
}

// the process and parent ids and the state of a process; nullopt when there is none
struct ProcessState {
    pid_t parent = 0;
    char state = '?';
};
std::optional<ProcessState> StateOf(pid_t pid)
{
    const std::string stat = ProcFile(pid, "stat");
    // the command's name, in parentheses, may hold blanks: the fields follow its last ')'
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    ProcessState state;
    // For "42 (my (x) app) S 7 ..." the stream starts behind the last parenthesis with " S 7 ...";
    // >> skips the blank, so the state becomes S and the parent 7.
    std::istringstream fields(stat.substr(close + 1));
    long parent = 0;
    fields >> state.state >> parent;
    state.parent = static_cast<pid_t>(parent);
    return state;
}

// A child of `parent` blocked in a read of its standard input; 0 while there is none.
pid_t WaitingInterpreter(pid_t parent)
{
    // A process may vanish between the listing and the reads; StateOf then has no value, or
    // syscall reads as empty, and the entry does not match.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders have names of digits alone; skipping self, meminfo and the like also
        // keeps std::stol from throwing.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        const auto state = StateOf(pid);
        // system call 0 is read, its first argument the descriptor
        if (state && state->parent == parent && ProcFile(pid, "syscall").rfind("0 0x0 ", 0) == 0)
            return pid;
    }
    return 0;
}

// gone, or ended and not yet reaped by whoever adopted it
bool Ended(pid_t pid)
{
    // A zombie keeps its /proc entry until it is reaped, so a missing entry alone would not do.
    // waitpid is no help for the interpreter, which is not this process's child.
    const auto state = StateOf(pid);
    return !state || state->state == 'Z' || state->state == 'X';
}

// ends and reaps the processes a test started, whatever happened to it
struct Children {
    // Children not yet reaped. A pid goes in only after the ASSERT that it is positive: with -1 in
    // the list, kill would signal every process the user may signal.
    std::vector<pid_t> pids;
    ~Children()
    {
        for (pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    int Wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Once reaped, the number may be given to another process, which the destructor must not
        // kill.
        std::erase(pids, pid);
        return status;
    }
    // With WNOHANG, waitpid returns 0 at once while the child lives; a child that has ended is
    // reaped by this very call.
    bool Running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

TEST(UninstallPosixSystem, ReadsTheProductKeyAndDeletesItWithItsSubkeysOnly)
{
    TempHome home;
    // The product key stands among its near misses: a sibling, a subkey, and SomvaraLater, which
    // merely begins with the same letters. Deleting by plain text prefix would take that one too.
    home.Write(kStore,
               "; kept as it stands\n"
               "[" +
                   kUninstallKey +
                   "\\Kita]\nInstallLocation=/opt/kita\n"
                   "[" +
                   kProductKey +
                   "]\nInstallLocation=/opt/Somvara = one\nDisplayName=Somvara\n"
                   "[" +
                   kProductKey +
                   "\\Extra]\nx=1\n"
                   "[" +
                   kUninstallKey + "\\SomvaraLater]\ny=2\n");
    PosixSystem sys(home.folders());
    // Key and value name are matched regardless of case, and only the first = divides name from
    // value: the second stays part of "/opt/Somvara = one".
    EXPECT_EQ(sys.ReadRegistryText("software\\microsoft\\windows\\currentversion\\uninstall\\SOMVARA",
                                   "installlocation", true),
              "/opt/Somvara = one");
    EXPECT_EQ(sys.ReadRegistryText(kProductKey, "Missing", true), "");
    EXPECT_TRUE(sys.DeleteRegistryKey(kUninstallKey, "Somvara", true));
    // The comment and the other sections keep their text and order, while the parent key, which
    // had no section of its own, gets one at the end.
    EXPECT_EQ(home.Read(kStore),
              "; kept as it stands\n"
              "[" +
                  kUninstallKey +
                  "\\Kita]\nInstallLocation=/opt/kita\n"
                  "[" +
                  kUninstallKey +
                  "\\SomvaraLater]\ny=2\n"
                  "[" +
                  kUninstallKey + "]\n");
    EXPECT_FALSE(sys.DeleteRegistryKey(kUninstallKey, "Somvara", true));
}

TEST(UninstallPosixSystem, AMissingProductKeyIsCreatedAndDeletedAgain)
{
    TempHome home;
    fs::create_directories(home.path(".config/Orvenda"));
    PosixSystem sys(home.folders());
    EXPECT_EQ(sys.ReadRegistryText(kProductKey, "InstallLocation", true), "");
    // Reading with the last argument true wrote the missing key to the store, even though the
    // value came back empty.
    EXPECT_NE(home.Read(kStore).find("[" + kProductKey + "]"), std::string::npos);
    EXPECT_TRUE(sys.DeleteRegistryKey(kUninstallKey, "Somvara", true));
    EXPECT_EQ(home.Read(kStore), "[" + kUninstallKey + "]\n");
}

TEST(UninstallPosixSystem, AnUnreadableStoreReadsAsEmptyAndIsLeftAlone)
{
    TempHome home;
    fs::create_directories(home.path(kStore));  // a folder where the file should be
    PosixSystem sys(home.folders());
    EXPECT_EQ(sys.ReadRegistryText(kProductKey, "InstallLocation", true), "");
    EXPECT_FALSE(sys.DeleteRegistryKey(kUninstallKey, "Somvara", true));
    EXPECT_TRUE(fs::is_directory(home.path(kStore)));

    TempHome nowhere;  // no folder for the store: nothing is created
    PosixSystem none(nowhere.folders());
    EXPECT_EQ(none.ReadRegistryText(kProductKey, "InstallLocation", true), "");
    EXPECT_FALSE(nowhere.Exists(".config"));
}

TEST(UninstallPosixSystem, ShellFoldersComeFromTheStoreOrTheUserFolders)
{
    struct Case {
        const char* name;
        std::string userDirs;
        std::string store;
        std::string desktop;  // "~" stands for the home folder
        std::string programs;
    };
    // The store wins over user-dirs.dirs, which wins over the defaults. A value that is present
    // but empty in the store counts as an answer, so the last case does not fall back to the
    // defaults.
    const std::vector<Case> cases = {
        {"defaults", "", "", "~/Desktop", "~/.local/share/applications"},
        {"user dirs",
         "# made by "
         "xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dok\"\nXDG_DESKTOP_DIR=\"$HOME/Darbalaukis\"\n",
         "", "~/Darbalaukis", "~/.local/share/applications"},
        {"absolute user dir", "XDG_DESKTOP_DIR=\"/srv/desk top\"\n", "", "/srv/desk top",
         "~/.local/share/applications"},
        {"store", "XDG_DESKTOP_DIR=\"$HOME/Darbalaukis\"\n", "Desktop=/d\nPrograms=/p\n", "/d", "/p"},
        {"empty in store", "", "Desktop=\nPrograms=\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        if (!c.userDirs.empty())
            home.Write(".config/user-dirs.dirs", c.userDirs);
        if (!c.store.empty())
            home.Write(kStore, "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n" + c.store);
        // The home folder is known only once TempHome exists, so the table writes ~ for it: with a
        // home of /tmp/h, "~/Desktop" becomes /tmp/h/Desktop. Absolute and empty paths pass
        // through unchanged.
        auto expand = [&](std::string s) { return s.rfind("~", 0) == 0 ? home.path() + s.substr(1) : s; };
        PosixSystem sys(home.folders());
        EXPECT_EQ(sys.ShellFolderPath(ShellFolder::Desktop), expand(c.desktop));
        EXPECT_EQ(sys.ShellFolderPath(ShellFolder::Programs), expand(c.programs));
    }
}

TEST(UninstallPosixSystem, RelativeXdgFoldersAreIgnored)
{
    // Copied into strings, since setenv may invalidate what getenv returned. The variables belong
    // to the whole test process and are put back before the checks.
    const std::string saved[3] = {getenv("HOME") ? getenv("HOME") : "",
                                  getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "",
                                  getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : ""};
    ::setenv("HOME", "/home/u", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    const UserFolders f = UserFolders::FromEnvironment();
    ::setenv("HOME", saved[0].c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", saved[1].c_str(), 1);
    ::setenv("XDG_DATA_HOME", saved[2].c_str(), 1);
    EXPECT_EQ(f.home, "/home/u");
    // The relative value is passed over in favour of .config under HOME, while the absolute
    // XDG_DATA_HOME is taken as given.
    EXPECT_EQ(f.configHome, "/home/u/.config");
    EXPECT_EQ(f.dataHome, "/data");
}

TEST(UninstallPosixSystem, RemovesTheInstallationFromARealHome)
{
    TempHome home;
    const std::string install = home.path("apps/Somvara dir");
    home.Write(kStore, "[" + kUninstallKey + "\\Kita]\nInstallLocation=/opt/kita\n[" + kProductKey +
                           "]\nInstallLocation=" + install + "\nDisplayName=Somvara\n");
    for (const char* file : {"Somvara", "somvara-cli", "uninstall", "read-only.txt", "sablonas/GPM312.xlsx"})
        home.Write(std::string("apps/Somvara dir/") + file, "x");
    fs::create_directories(install + "/formos");
    // unlink asks for write permission on the folder, not on the file; that this file is expected
    // to stay shows PosixSystem heeding the file's own permissions.
    fs::permissions(install + "/read-only.txt", fs::perms::owner_read);
    home.Write("outside/kept.txt", "x");
    // A link to a file goes like a plain file while its target stays; a link to a folder is
    // treated as a folder and is kept.
    fs::create_symlink(home.path("outside/kept.txt"), install + "/link-to-file");
    fs::create_symlink(home.path("outside"), install + "/link-to-folder");
    home.Write("Desktop/Somvara.desktop", "x");
    home.Write("Desktop/Kita.desktop", "x");
    const std::string menu = ".local/share/applications/Orvenda/";
    home.Write(menu + "Somvara/Somvara.desktop", "x");
    home.Write(menu + "Somvara/Uninstall.desktop", "x");
    home.Write(menu + "Kita/kita.desktop", "x");

    PosixSystem sys(home.folders(), install + "/uninstall");
    Removal removal(sys, PosixNames());
    std::vector<std::string> shown;
    RecordingView view(shown);
    removal.RemoveInstallation(view);

    EXPECT_EQ(removal.InstallDir(), install);
    for (const char* gone : {"Somvara", "somvara-cli", "uninstall", "link-to-file"})
        EXPECT_FALSE(home.Exists(std::string("apps/Somvara dir/") + gone)) << gone;
    for (const char* kept : {"read-only.txt", "link-to-folder", "sablonas/GPM312.xlsx", "formos"})
        EXPECT_TRUE(home.Exists(std::string("apps/Somvara dir/") + kept)) << kept;
    EXPECT_TRUE(home.Exists("outside/kept.txt"));
    EXPECT_FALSE(home.Exists("Desktop/Somvara.desktop"));
    EXPECT_TRUE(home.Exists("Desktop/Kita.desktop"));
    EXPECT_FALSE(home.Exists(menu + "Somvara"));
    EXPECT_TRUE(home.Exists(menu + "Kita/kita.desktop"));
    const std::string store = home.Read(kStore);
    EXPECT_EQ(store.find(kProductKey + "]"), std::string::npos) << store;
    EXPECT_NE(store.find("Kita]"), std::string::npos) << store;
    EXPECT_EQ(view.position, 100);

    // a second run finds less to remove: now the maker's menu folder is empty
    fs::remove_all(home.path(menu + "Kita"));
    removal.RemoveInstallation(view);
    EXPECT_EQ(removal.InstallDir(), install);
    // The cleaning stops at the maker's folder: the shared applications folder above it stays,
    // though nothing is left in it.
    EXPECT_FALSE(home.Exists(menu));
    EXPECT_TRUE(home.Exists(".local/share/applications"));
}

TEST(UninstallPosixSystem, SameFolderSeesThroughSpellingsAndLinks)
{
    TempHome home;
    fs::create_directories(home.path("a"));
    fs::create_directories(home.path("b"));
    fs::create_symlink(home.path("a"), home.path("link"));
    const std::string a = home.path("a");
    struct Case {
        const char* name;
        std::string other;
        bool same;
    };
    const std::vector<Case> cases = {
        {"itself", a, true},
        {"trailing slash", a + "/", true},
        {"through a link", home.path("link"), true},
        {"through dots", home.path("b/../a"), true},
        {"another folder", home.path("b"), false},
        {"a missing folder", home.path("missing"), false},
    };
    PosixSystem sys(home.folders());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys.SameFolder(c.other, a), c.same);
        EXPECT_EQ(sys.SameFolder(a, c.other), c.same);
    }
}

TEST(UninstallPosixSystem, FindsARunningSomvaraInUseAndTerminatesIt)
{
    TempHome home;
    Children children;
    fs::create_directories(home.path("old"));
    fs::create_directories(home.path("install"));
    // a name of this test's own: a Somvara that someone else runs is never the one found
    const std::string name = "Somvara-test-" + std::to_string(::getpid());
    const std::string old = home.path("old/" + name);
    const std::string current = home.path("install/" + name);
    // an instance whose executable was deleted since shows as "NAME (deleted)"
    fs::copy_file("/bin/sleep", old);
    // Sleeps for 60 seconds, well beyond the checks. With its file deleted below, its executable
    // no longer reads as exactly `name`, so KillProcess must pass it over although it started
    // first.
    const pid_t stale = Spawn(old, {"60"});
    ASSERT_GT(stale, 0);
    children.pids.push_back(stale);
    fs::remove(old);
    fs::copy_file("/bin/sleep", current);
    const pid_t running = Spawn(current, {"60"});
    ASSERT_GT(running, 0);
    children.pids.push_back(running);

    PosixSystem sys(home.folders());
    const auto processes = sys.Processes();
    ASSERT_TRUE(processes);
    const auto listed =
        std::find_if(processes->begin(), processes->end(), [&](const ProcessEntry& p) { return p.id == running; });
    ASSERT_NE(listed, processes->end());
    EXPECT_EQ(listed->executable, current);
    EXPECT_TRUE(listed->ownedByCurrentUser);

    EXPECT_FALSE(sys.OpenExclusive(current));
    Removal removal(sys, PosixNames());
    EXPECT_TRUE(removal.ApplicationUse(current));
    removal.KillProcess(name);
    // Reaping the child makes sure it has ended before the file is expected to be free. The status
    // tells a SIGKILL from sleep ending by itself.
    const int status = children.Wait(running);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(children.Running(stale));
    EXPECT_FALSE(removal.ApplicationUse(current));
    EXPECT_FALSE(removal.ApplicationUse(home.path("install/missing")));
}

TEST(UninstallPosixSystem, SelfDeletionWaitsForTheUninstallerAndTakesPathsLiterally)
{
    struct Case {
        const char* name;
        std::string folder;
        bool withSubfolder;
    };
    // Were the second folder name ever parsed as shell text, its touch commands would leave a file
    // INJECTED, which the last checks look for.
    const std::vector<Case> cases = {
        {"plain", "Somvara", false},
        {"shell characters", "my \"apps\"; touch INJECTED $(touch INJECTED) 'x' & *", false},
        {"subfolder stays", "Somvara", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        Children children;
        const std::string folder = home.path(c.folder);
        home.Write(c.folder + "/uninstall", "x");
        if (c.withSubfolder)
            home.Write(c.folder + "/sablonas/a.xlsx", "x");
        // The probe reads from this pipe, and closing the write end lets it finish. O_CLOEXEC
        // keeps the write end out of the probe, which would otherwise hold its own input open.
        int control[2];
        ASSERT_EQ(::pipe2(control, O_CLOEXEC), 0);
        const pid_t probe =
            Spawn(SELF_DELETE_PROBE, {folder + "/", folder + "/uninstall", folder + "/uninstall"}, control[0]);
        ::close(control[0]);
        ASSERT_GT(probe, 0);
        children.pids.push_back(probe);

        // nothing goes while the uninstaller runs: the interpreter waits on what it holds
        pid_t interpreter = 0;
        ASSERT_TRUE(Eventually([&] { return (interpreter = WaitingInterpreter(probe)) > 0; }));
        EXPECT_TRUE(children.Running(probe));
        EXPECT_TRUE(home.Exists(c.folder + "/uninstall"));

        ::close(control[1]);
        const int status = children.Wait(probe);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The interpreter may outlive the probe, so its end is polled for; only then is the folder
        // in its final state.
        ASSERT_TRUE(Eventually([&] { return Ended(interpreter); }));
        EXPECT_FALSE(home.Exists(c.folder + "/uninstall"));
        EXPECT_EQ(home.Exists(c.folder + "/sablonas/a.xlsx"), c.withSubfolder);
        // The folder is removed only when nothing is left in it, so a subfolder with a file keeps
        // it.
        EXPECT_EQ(home.Exists(c.folder), c.withSubfolder);
        EXPECT_FALSE(home.Exists("INJECTED"));
        EXPECT_FALSE(fs::exists("INJECTED"));
    }
}

}  // namespace
}  // namespace somvara::uninstall
