#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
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

bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, int input = -1) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// ends and reaps the processes a test started, whatever happened to it
struct Children {
  std::vector<pid_t> pids;
  ~Children() {
    for (pid_t pid : pids) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  int wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::erase(pids, pid);
    return status;
  }
  bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

TEST(UninstallPosixSystem, ReadsTheProductKeyAndDeletesItWithItsSubkeysOnly) {
  TempHome home;
  home.write(kStore,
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
  EXPECT_EQ(sys.readRegistryText("software\\microsoft\\windows\\currentversion\\uninstall\\SOMVARA",
                                 "installlocation", true),
            "/opt/Somvara = one");
  EXPECT_EQ(sys.readRegistryText(kProductKey, "Missing", true), "");
  EXPECT_TRUE(sys.deleteRegistryKey(kUninstallKey, "Somvara", true));
  EXPECT_EQ(home.read(kStore),
            "; kept as it stands\n"
            "[" +
                kUninstallKey +
                "\\Kita]\nInstallLocation=/opt/kita\n"
                "[" +
                kUninstallKey +
                "\\SomvaraLater]\ny=2\n"
                "[" +
                kUninstallKey + "]\n");
  EXPECT_FALSE(sys.deleteRegistryKey(kUninstallKey, "Somvara", true));
}

TEST(UninstallPosixSystem, AMissingProductKeyIsCreatedAndDeletedAgain) {
  TempHome home;
  fs::create_directories(home.path(".config/Orvenda"));
  PosixSystem sys(home.folders());
  EXPECT_EQ(sys.readRegistryText(kProductKey, "InstallLocation", true), "");
  EXPECT_NE(home.read(kStore).find("[" + kProductKey + "]"), std::string::npos);
  EXPECT_TRUE(sys.deleteRegistryKey(kUninstallKey, "Somvara", true));
  EXPECT_EQ(home.read(kStore), "[" + kUninstallKey + "]\n");
}

TEST(UninstallPosixSystem, AnUnreadableStoreReadsAsEmptyAndIsLeftAlone) {
  TempHome home;
  fs::create_directories(home.path(kStore));  // a folder where the file should be
  PosixSystem sys(home.folders());
  EXPECT_EQ(sys.readRegistryText(kProductKey, "InstallLocation", true), "");
  EXPECT_FALSE(sys.deleteRegistryKey(kUninstallKey, "Somvara", true));
  EXPECT_TRUE(fs::is_directory(home.path(kStore)));

  TempHome nowhere;  // no folder for the store: nothing is created
  PosixSystem none(nowhere.folders());
  EXPECT_EQ(none.readRegistryText(kProductKey, "InstallLocation", true), "");
  EXPECT_FALSE(nowhere.exists(".config"));
}

TEST(UninstallPosixSystem, ShellFoldersComeFromTheStoreOrTheUserFolders) {
  struct Case {
    const char* name;
    std::string userDirs;
    std::string store;
    std::string desktop;  // "~" stands for the home folder
    std::string programs;
  };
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
    if (!c.userDirs.empty()) home.write(".config/user-dirs.dirs", c.userDirs);
    if (!c.store.empty())
      home.write(
          kStore,
          "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n" + c.store);
    auto expand = [&](std::string s) {
      return s.rfind("~", 0) == 0 ? home.path() + s.substr(1) : s;
    };
    PosixSystem sys(home.folders());
    EXPECT_EQ(sys.shellFolder(ShellFolder::Desktop), expand(c.desktop));
    EXPECT_EQ(sys.shellFolder(ShellFolder::Programs), expand(c.programs));
  }
}

TEST(UninstallPosixSystem, RelativeXdgFoldersAreIgnored) {
  const std::string saved[3] = {getenv("HOME") ? getenv("HOME") : "",
                                getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "",
                                getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : ""};
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  const UserFolders f = UserFolders::fromEnvironment();
  ::setenv("HOME", saved[0].c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", saved[1].c_str(), 1);
  ::setenv("XDG_DATA_HOME", saved[2].c_str(), 1);
  EXPECT_EQ(f.home, "/home/u");
  EXPECT_EQ(f.configHome, "/home/u/.config");
  EXPECT_EQ(f.dataHome, "/data");
}

TEST(UninstallPosixSystem, RemovesTheInstallationFromARealHome) {
  TempHome home;
  const std::string install = home.path("apps/Somvara dir");
  home.write(kStore, "[" + kUninstallKey + "\\Kita]\nInstallLocation=/opt/kita\n[" + kProductKey +
                         "]\nInstallLocation=" + install + "\nDisplayName=Somvara\n");
  for (const char* file :
       {"Somvara", "somvara-cli", "uninstall", "read-only.txt", "sablonas/GPM312.xlsx"})
    home.write(std::string("apps/Somvara dir/") + file, "x");
  fs::create_directories(install + "/formos");
  fs::permissions(install + "/read-only.txt", fs::perms::owner_read);
  home.write("outside/kept.txt", "x");
  fs::create_symlink(home.path("outside/kept.txt"), install + "/link-to-file");
  fs::create_symlink(home.path("outside"), install + "/link-to-folder");
  home.write("Desktop/Somvara.desktop", "x");
  home.write("Desktop/Kita.desktop", "x");
  const std::string menu = ".local/share/applications/Orvenda/";
  home.write(menu + "Somvara/Somvara.desktop", "x");
  home.write(menu + "Somvara/Uninstall.desktop", "x");
  home.write(menu + "Kita/kita.desktop", "x");

  PosixSystem sys(home.folders(), install + "/uninstall");
  Removal removal(sys, posixNames());
  std::vector<std::string> shown;
  RecordingView view(shown);
  removal.Instaling(view);

  EXPECT_EQ(removal.InstallDir(), install);
  for (const char* gone : {"Somvara", "somvara-cli", "uninstall", "link-to-file"})
    EXPECT_FALSE(home.exists(std::string("apps/Somvara dir/") + gone)) << gone;
  for (const char* kept : {"read-only.txt", "link-to-folder", "sablonas/GPM312.xlsx", "formos"})
    EXPECT_TRUE(home.exists(std::string("apps/Somvara dir/") + kept)) << kept;
  EXPECT_TRUE(home.exists("outside/kept.txt"));
  EXPECT_FALSE(home.exists("Desktop/Somvara.desktop"));
  EXPECT_TRUE(home.exists("Desktop/Kita.desktop"));
  EXPECT_FALSE(home.exists(menu + "Somvara"));
  EXPECT_TRUE(home.exists(menu + "Kita/kita.desktop"));
  const std::string store = home.read(kStore);
  EXPECT_EQ(store.find(kProductKey + "]"), std::string::npos) << store;
  EXPECT_NE(store.find("Kita]"), std::string::npos) << store;
  EXPECT_EQ(view.position, 100);

  // a second run finds less to remove: now the maker's menu folder is empty
  fs::remove_all(home.path(menu + "Kita"));
  removal.Instaling(view);
  EXPECT_EQ(removal.InstallDir(), install);
  EXPECT_FALSE(home.exists(menu));
  EXPECT_TRUE(home.exists(".local/share/applications"));
}

TEST(UninstallPosixSystem, SameFolderSeesThroughSpellingsAndLinks) {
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
    EXPECT_EQ(sys.sameFolder(c.other, a), c.same);
    EXPECT_EQ(sys.sameFolder(a, c.other), c.same);
  }
}

TEST(UninstallPosixSystem, FindsARunningSomvaraInUseAndTerminatesIt) {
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
  const pid_t stale = spawn(old, {"60"});
  ASSERT_GT(stale, 0);
  children.pids.push_back(stale);
  fs::remove(old);
  fs::copy_file("/bin/sleep", current);
  const pid_t running = spawn(current, {"60"});
  ASSERT_GT(running, 0);
  children.pids.push_back(running);

  PosixSystem sys(home.folders());
  const auto processes = sys.processes();
  ASSERT_TRUE(processes);
  const auto listed = std::find_if(processes->begin(), processes->end(),
                                   [&](const ProcessEntry& p) { return p.id == running; });
  ASSERT_NE(listed, processes->end());
  EXPECT_EQ(listed->executable, current);
  EXPECT_TRUE(listed->ownedByCurrentUser);

  EXPECT_FALSE(sys.openExclusive(current));
  Removal removal(sys, posixNames());
  EXPECT_TRUE(removal.ApplicationUse(current));
  removal.KillProcess(name);
  const int status = children.wait(running);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(children.running(stale));
  EXPECT_FALSE(removal.ApplicationUse(current));
  EXPECT_FALSE(removal.ApplicationUse(home.path("install/missing")));
}

TEST(UninstallPosixSystem, SelfDeletionWaitsForTheUninstallerAndTakesPathsLiterally) {
  struct Case {
    const char* name;
    std::string folder;
    bool withSubfolder;
  };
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
    home.write(c.folder + "/uninstall", "x");
    if (c.withSubfolder) home.write(c.folder + "/sablonas/a.xlsx", "x");
    int control[2];
    ASSERT_EQ(::pipe2(control, O_CLOEXEC), 0);
    const pid_t probe =
        spawn(SELF_DELETE_PROBE, {folder + "/", folder + "/uninstall", folder + "/uninstall"},
              control[0]);
    ::close(control[0]);
    ASSERT_GT(probe, 0);
    children.pids.push_back(probe);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(children.running(probe));
    EXPECT_TRUE(home.exists(c.folder + "/uninstall"));  // nothing goes while it runs

    ::close(control[1]);
    const int status = children.wait(probe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(eventually([&] { return !home.exists(c.folder + "/uninstall"); }));
    if (c.withSubfolder) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_TRUE(home.exists(c.folder + "/sablonas/a.xlsx"));
    } else {
      EXPECT_TRUE(eventually([&] { return !home.exists(c.folder); }));
    }
    EXPECT_FALSE(home.exists("INJECTED"));
    EXPECT_FALSE(fs::exists("INJECTED"));
  }
}

}  // namespace
}  // namespace somvara::uninstall
