/*
 * Checks the order and the choices of Removal without touching a disk. A test fills the fields of
 * a FakeSystem with registry values, folders, processes and failures, runs a Removal on it and
 * then searches sys.log, where calls stand as text such as "delete /opt/S/b". RecordingView writes
 * to the same log, so window updates and file work can be compared in one sequence. Called asks
 * for one entry, ExpectInOrder for several in order. The table tests build a fresh FakeSystem per
 * case, or entries from an earlier case would answer for a later one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_system.h"
#include "uninstall/removal.h"

namespace somvara::uninstall {
namespace {

using ::testing::ElementsAre;
using testing::FakeSystem;
using testing::RecordingView;

const std::string kProductKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Somvara";
const std::string kInstallDir = "/opt/Orvenda/Somvara";  // where the fake uninstaller runs

PlatformNames Names() { return PosixNames(); }

// Compares whole entries, so a negative check has to spell the call exactly as the fake logs it,
// or it proves nothing.
bool Called(const FakeSystem& sys, const std::string& call)
{
    return std::find(sys.log.begin(), sys.log.end(), call) != sys.log.end();
}

// `calls` stand in `log` in this order, whatever stands between them
void ExpectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& calls)
{
    // Moves past each hit, so a call listed twice needs two entries: with the log a, b, a the
    // calls a, a match the first and the third.
    auto from = log.begin();
    for (const std::string& call : calls) {
        const auto found = std::find(from, log.end(), call);
        if (found == log.end()) {
            // The second search covers the whole log, to tell a call made too early from one never
            // made.
            ADD_FAILURE() << "not in order: " << call
                          << (std::find(log.begin(), log.end(), call) == log.end() ? " (never called)" : "");
            return;
        }
        from = found + 1;
    }
}

std::vector<std::string> RunRemoval(FakeSystem& sys)
{
    Removal removal(sys, Names());
    RecordingView view(sys.log);
    removal.RemoveInstallation(view);
    EXPECT_EQ(view.maximum, 100);
    return sys.log;
}

TEST(UninstallRemoval, RemovesEverythingInOrderAndShowsProgress)
{
    FakeSystem sys;
    sys.self = "/opt/S/uninstall";
    sys.registry[kProductKey + "|InstallLocation"] = "/opt/S";
    sys.busy = {"/opt/S/Somvara"};
    // Two processes match the product's name, 5 and 9, so the log can show that only the first is
    // ended.
    sys.running = {{3, "/usr/bin/bash", true}, {5, "/opt/S/Somvara", true}, {9, "/opt/S/Somvara", true}};
    sys.folders["/opt/S"] = {{"Somvara", false}, {"sablonas", true}, {"read-only.txt", false}, {"uninstall", false}};
    sys.undeletable = {"/opt/S/read-only.txt"};

    const std::vector<std::string> log = RunRemoval(sys);
    const std::string menu = "/home/u/.local/share/applications/Orvenda/";
    // the phases, each shown before its work, the bar at 10, 50, 90 and 100
    ExpectInOrder(
        log, {"progress 10", "read " + kProductKey + "|InstallLocation create", "delete key " + kProductKey + " create",
              "progress 50", "status Pagrindinių failų šalinimas", "list /opt/S", "status Nuorodų šalinimas",
              "progress 90", "delete /home/u/Desktop/Somvara.desktop", "progress 100", "status Pabaiga"});
    // the running program ends before its file goes; only its first process is ended
    ExpectInOrder(log, {"open /opt/S/Somvara", "processes", "terminate 5", "delete /opt/S/Somvara"});
    EXPECT_FALSE(Called(sys, "terminate 9"));
    // the plain files go, read-only or not; a subfolder stays
    for (const char* file : {"Somvara", "read-only.txt", "uninstall"})
        EXPECT_TRUE(Called(sys, std::string("delete /opt/S/") + file)) << file;
    EXPECT_FALSE(Called(sys, "delete /opt/S/sablonas"));
    // the menu folders are removed once emptied, the product's before the maker's
    ExpectInOrder(log, {"delete " + menu + "Somvara/Somvara.desktop", "delete " + menu + "Somvara/Uninstall.desktop",
                        "rmdir " + menu + "Somvara/", "rmdir " + menu});
    // the window repaints after every status it is shown, the last one included
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("status ", 0) != 0)
            continue;
        // Each status has a stretch of its own, up to the next status or the end of the log, and
        // "events" must fall within it. One that comes after the next status does not count: the
        // search then returns `next`, the sign for not found.
        const auto next = std::find_if(log.begin() + static_cast<std::ptrdiff_t>(i) + 1, log.end(),
                                       [](const std::string& call) { return call.rfind("status ", 0) == 0; });
        EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(i), next, "events"), next) << log[i];
    }
}

// a reinstall finds the payer list, the settings and the user's folders again
TEST(UninstallRemoval, KeepsTheUsersOwnFilesAndNamesThem)
{
    struct Case {
        const char* what;
        std::vector<FolderEntry> entries;
        std::vector<std::string> kept;
    };
    // The kept names come in a fixed order, files before folders, whatever the order of the
    // listing, and folders carry a trailing slash. Names count together with their kind: a folder
    // asmenys.txt is not reported, and a plain file formos is deleted.
    const Case cases[] = {
        {"all of them, listed in any order",
         {{"sablonas", true},
          {"_nustatymai.ini", false},
          {"Somvara", false},
          {"asmenys.txt.lock", false},
          {"formos", true},
          {"asmenys.txt", false}},
         {"asmenys.txt", "_nustatymai.ini", "formos/", "sablonas/"}},
        {"only the template folder", {{"sablonas", true}, {"Somvara", false}}, {"sablonas/"}},
        {"a folder of the list's name is no list", {{"asmenys.txt", true}, {"formos", false}}, {}},
        {"nothing of the user's", {{"Somvara", false}, {"uninstall", false}}, {}},
    };
    for (const Case& c : cases) {
        FakeSystem sys;
        sys.self = "/opt/S/uninstall";
        sys.folders["/opt/S"] = c.entries;
        Removal removal(sys, Names());
        RecordingView view(sys.log);
        removal.RemoveInstallation(view);
        EXPECT_EQ(removal.KeptUserFiles(), c.kept) << c.what;
        for (const FolderEntry& entry : c.entries) {
            // Spells the entry the way KeptUserFiles does, with the slash for folders, or formos
            // would not be found as formos/.
            const bool kept =
                std::find(c.kept.begin(), c.kept.end(), entry.isFolder ? entry.name + "/" : entry.name) != c.kept.end();
            // plain files go unless kept; folders never do
            EXPECT_EQ(Called(sys, "delete /opt/S/" + entry.name), !kept && !entry.isFolder)
                << c.what << ": " << entry.name;
        }
    }
}

TEST(UninstallRemoval, RemovesItsOwnCopyAndOnlyTheProductKeyThatNamesIt)
{
    struct Case {
        const char* name;
        std::string self;
        std::string keyFolder;  // "" : the key has no InstallLocation
        std::string listed;     // "" : no folder is listed
        bool keyDeleted;
    };
    // The folder to clean follows from the uninstaller's own path, not from the key. The key is
    // deleted when its InstallLocation is that folder or is missing, and stays when it names
    // another place, even one inside the folder. Without an own path nothing is listed and the key
    // stays.
    const std::vector<Case> cases = {
        {"key names this copy", "/opt/A/uninstall", "/opt/A", "/opt/A", true},
        {"key spelt with a trailing slash", "/opt/A/uninstall", "/opt/A/", "/opt/A", true},
        {"key names another copy", "/opt/A/uninstall", "/opt/B", "/opt/A", false},
        {"key names a folder inside this copy", "/opt/A/uninstall", "/opt/A/sablonas", "/opt/A", false},
        {"key without a folder", "/opt/A/uninstall", "", "/opt/A", true},
        {"own path unknown", "", "/opt/B", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        sys.self = c.self;
        if (!c.keyFolder.empty())
            sys.registry[kProductKey + "|InstallLocation"] = c.keyFolder;
        // Both copies have a file, so that work on the wrong one would show in the log.
        sys.folders["/opt/A"] = {{"Somvara", false}};
        sys.folders["/opt/B"] = {{"Somvara", false}};
        Removal removal(sys, Names());
        RecordingView view(sys.log);
        removal.RemoveInstallation(view);
        EXPECT_EQ(removal.InstallDir(), c.listed);
        EXPECT_EQ(Called(sys, "delete key " + kProductKey + " create"), c.keyDeleted);
        EXPECT_FALSE(Called(sys, "list /opt/B"));
        EXPECT_FALSE(Called(sys, "delete /opt/B/Somvara"));
        if (!c.listed.empty()) {
            EXPECT_TRUE(Called(sys, "delete " + c.listed + "/Somvara"));
        }
    }
}

TEST(UninstallRemoval, LooksForTheProcessOnlyWhenTheExecutableIsInUse)
{
    struct Case {
        const char* name;
        bool exists;
        bool busy;
        bool looked;
    };
    for (const Case& c :
         {Case{"missing", false, false, false}, Case{"free", true, false, false}, Case{"in use", true, true, true}}) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        // The conditional picks one of two sets by reference: a busy file goes into busy alone, a
        // free one into existing.
        if (c.exists)
            (c.busy ? sys.busy : sys.existing).insert(kInstallDir + "/Somvara");
        // The process is there in all three cases, so the state of the file alone decides whether
        // the list is read.
        sys.running = {{4, kInstallDir + "/Somvara", true}};
        RunRemoval(sys);
        EXPECT_EQ(Called(sys, "processes"), c.looked);
        EXPECT_EQ(Called(sys, "terminate 4"), c.looked);
    }
}

TEST(UninstallRemoval, TerminatesOnlyTheFirstProcessOfThisUserNamedExactlySomvara)
{
    struct Case {
        const char* name;
        std::vector<ProcessEntry> running;
        std::string terminated;
    };
    // The text after the last slash must equal the name, case included: "/Somvara/other" ends in
    // other, and "Somvara (deleted)" is a different name. Another user's process is passed over
    // without ending the search, so 8 is taken after 6.
    const std::vector<Case> cases = {
        {"first of two", {{7, "/a/Somvara", true}, {8, "/b/Somvara", true}}, "terminate 7"},
        {"without folder", {{7, "Somvara", true}}, "terminate 7"},
        {"another user's first", {{6, "/a/Somvara", false}, {8, "/b/Somvara", true}}, "terminate 8"},
        {"only another user's", {{6, "/a/Somvara", false}}, ""},
        {"case differs", {{6, "/a/somvara", true}}, ""},
        {"longer names", {{6, "/a/Somvara.exe", true}, {7, "/a/Somvara2", true}}, ""},
        {"deleted executable", {{6, "/a/Somvara (deleted)", true}}, ""},
        {"folder named Somvara", {{6, "/Somvara/other", true}}, ""},
        {"unreadable", {{6, "", true}}, ""},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        sys.running = c.running;
        Removal(sys, Names()).KillProcess("Somvara");
        const auto terminations = std::count_if(sys.log.begin(), sys.log.end(),
                                                [](const std::string& s) { return s.rfind("terminate ", 0) == 0; });
        // Counted as well as looked up, since a second termination would escape a search for the
        // expected one.
        EXPECT_EQ(terminations, c.terminated.empty() ? 0 : 1);
        if (!c.terminated.empty()) {
            EXPECT_TRUE(Called(sys, c.terminated));
        }
    }
}

TEST(UninstallRemoval, PassesOverEveryFailure)
{
    FakeSystem sys;
    sys.self = "/opt/S/uninstall";
    sys.registry[kProductKey + "|InstallLocation"] = "/opt/S";
    sys.busy = {"/opt/S/Somvara"};
    sys.processWalkFails = true;
    // The product's menu folder refuses to go as well; the maker's folder above it is tried all
    // the same.
    sys.undeletable = {"/opt/S/a", "/home/u/Desktop/Somvara.desktop",
                       "/home/u/.local/share/applications/Orvenda/Somvara/Somvara.desktop",
                       "/home/u/.local/share/applications/Orvenda/Somvara/Uninstall.desktop",
                       "/home/u/.local/share/applications/Orvenda/Somvara/"};
    sys.folders["/opt/S"] = {{"a", false}, {"b", false}};
    RunRemoval(sys);
    EXPECT_TRUE(Called(sys, "delete /opt/S/b"));
    EXPECT_TRUE(Called(sys, "rmdir /home/u/.local/share/applications/Orvenda/"));
    EXPECT_EQ(sys.log.back(), "events");
    // The run has to reach its end in spite of the failures: one entry, the place of the last
    // status, stands between "progress 100" and the closing "events".
    EXPECT_EQ(sys.log[sys.log.size() - 3], "progress 100");

    FakeSystem unlisted;  // a folder that cannot be listed, a failing termination
    unlisted.busy = {kInstallDir + "/Somvara"};
    unlisted.running = {{4, kInstallDir + "/Somvara", true}};
    unlisted.terminationFails = true;
    RunRemoval(unlisted);
    EXPECT_TRUE(Called(unlisted, "list " + kInstallDir));
    EXPECT_TRUE(Called(unlisted, "status Pabaiga"));
}

TEST(UninstallRemoval, AnEmptyShellFolderSkipsWhatIsBuiltOnIt)
{
    // Joined to an empty folder the name would become /Somvara.desktop, a path at the root.
    FakeSystem noDesktop;
    noDesktop.desktop = "";
    RunRemoval(noDesktop);
    for (const std::string& call : noDesktop.log)
        EXPECT_NE(call, "delete /Somvara.desktop");
    EXPECT_TRUE(Called(noDesktop, "rmdir /home/u/.local/share/applications/Orvenda/"));

    FakeSystem noPrograms;
    noPrograms.programs = "";
    RunRemoval(noPrograms);
    // Both the deletions and the folder removals under the menu must be missing, as the maker's
    // folder is built on the same path.
    for (const std::string& call : noPrograms.log) {
        EXPECT_EQ(call.find("applications"), std::string::npos) << call;
    }
    EXPECT_TRUE(Called(noPrograms, "delete /home/u/Desktop/Somvara.desktop"));
}

TEST(UninstallRemoval, NoFolderAtAllLeavesTheFilesAlone)
{
    FakeSystem sys;
    sys.self = "uninstall";  // a path without its folder
    Removal removal(sys, Names());
    RecordingView view(sys.log);
    removal.RemoveInstallation(view);
    for (const std::string& call : sys.log) {
        // rfind with position 0 looks at the start of the entry alone, and a result of 0 means
        // that it begins with the word.
        EXPECT_NE(call.rfind("list", 0), 0u) << call;
        EXPECT_NE(call.rfind("exists", 0), 0u) << call;
    }
    EXPECT_TRUE(Called(sys, "status Pabaiga"));
}

TEST(UninstallRemoval, SelfDeletionRemovesTheUninstallerAndItsFolder)
{
    FakeSystem sys;
    sys.self = "/home/u/my apps; x/uninstall";
    Removal(sys, Names()).SelfDelete();
    ASSERT_EQ(sys.started.size(), 1u);
    // The files are the running program's own path and the standard name in its folder. The two
    // coincide here and are passed twice; after the rename below they differ.
    EXPECT_THAT(sys.started[0].files, ElementsAre("/home/u/my apps; x/uninstall", "/home/u/my apps; x/uninstall"));
    EXPECT_EQ(sys.started[0].folder, "/home/u/my apps; x/");

    sys.self = "/opt/S/uninstall-renamed";
    Removal(sys, Names()).SelfDelete();
    ASSERT_EQ(sys.started.size(), 2u);
    EXPECT_THAT(sys.started[1].files, ElementsAre("/opt/S/uninstall-renamed", "/opt/S/uninstall"));

    // With no path of its own there is no file or folder to name, so no deletion is started.
    FakeSystem unknown;
    unknown.self = "";
    Removal(unknown, Names()).SelfDelete();
    EXPECT_TRUE(unknown.started.empty());
}

}  // namespace
}  // namespace somvara::uninstall
