/*
 * Runs WindowsSystem against the real registry, file system and processes of the current user, and
 * checks what its calls report and what they leave behind. Registry keys and temporary folders
 * carry the process id in their names, and TempFolder and Child clean up when they go out of
 * scope. A copy of the probe program plays the installed program or the uninstaller, so files that
 * are running or deleting themselves can be tried from outside. Eventually waits for effects that
 * may come a little after the call or process that causes them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "uninstall/windows_system.h"

namespace somvara::uninstall {
namespace {

namespace fs = std::filesystem;

// Tries the condition about every 100 ms, and once more after the limit, so an effect that arrives
// during the last sleep still counts. The steady clock keeps a change of the system time from
// moving the limit.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

std::string utf8(const fs::path& path)
{
    // In C++20 u8string holds char8_t, which does not convert to std::string, so the UTF-8 bytes
    // are copied over unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path Probe()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The probe has to lie in the same folder as the test program.
    return fs::path(self).parent_path() / L"windows_probe.exe";
}

// a fresh folder under the system's temporary folder, removed at the end
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // The process id keeps runs at the same time apart; the tick count tells apart folders
        // that one process makes at different times.
        path = fs::temp_directory_path() /
               ("somvara-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // With an error code a file that is still in use does not raise an exception, which must
        // not leave a destructor.
        fs::remove_all(path, ignored);
    }
};

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// a started program, ended with the test whatever happened
struct Child {
    PROCESS_INFORMATION info{};
    bool started = false;
    Child(const fs::path& program, const std::wstring& arguments, const fs::path& folder)
    {
        // CreateProcessW may write into the command line, so it gets a buffer of its own. The
        // quotes keep a path with blanks together as the first argument.
        std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 folder.c_str(), &startup, &info);
    }
    ~Child()
    {
        if (!started)
            return;
        // TerminateProcess returns before the process is gone, and its executable cannot be
        // deleted until then, hence the wait. A Child must be declared after its TempFolder so
        // that it is destroyed first.
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    bool Ended(DWORD milliseconds) { return WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0; }
    DWORD exitCode()
    {
        // Of use only once Ended has returned true: a process that still runs reports
        // STILL_ACTIVE, which is 259.
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
};

bool KeyExists(const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void SetKey(const std::wstring& key, const wchar_t* name, const std::wstring& text)
{
    HKEY created = nullptr;
    // Creates missing parent keys as well, and opens the key if it is already there.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the closing null: "x" takes (1 + 1) * 2 = 4. A null name
    // creates the key without a value.
    if (name)
        RegSetValueExW(created, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(created);
}

TEST(UninstallWindowsSystem, ReadsAndDeletesKeysOfTheCurrentUser)
{
    const std::wstring root = L"Software\\SomvaraTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring parent = root + L"\\Uninstall";
    SetKey(parent + L"\\Somvara", L"InstallLocation", L"C:\\Programos\\Šilė & Co");
    // Gives the product's key a subkey, so deleting it has to take a whole tree.
    SetKey(parent + L"\\Somvara\\Deeper", L"Any", L"x");
    SetKey(parent + L"\\Kita", L"InstallLocation", L"C:\\Kita");
    HKEY product = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, (parent + L"\\Somvara").c_str(), 0, KEY_WRITE, &product);
    const DWORD number = 7;
    RegSetValueExW(product, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(product);

    WindowsSystem system("C:\\x\\uninstall.exe");
    const std::string parentKey = utf8(fs::path(parent));
    EXPECT_EQ(system.ReadRegistryText(parentKey + "\\Somvara", "InstallLocation", false), "C:\\Programos\\Šilė & Co");
    EXPECT_EQ(system.ReadRegistryText(parentKey + "\\Somvara", "Missing", false), "");
    EXPECT_EQ(system.ReadRegistryText(parentKey + "\\Somvara", "Number", false), "") << "not text";
    EXPECT_EQ(system.ReadRegistryText(parentKey + "\\Nera", "InstallLocation", false), "");
    EXPECT_FALSE(KeyExists(parent + L"\\Nera"));
    // The last argument decides what happens to a missing key: false left Nera absent above, true
    // creates Nauja, and both read as empty text.
    EXPECT_EQ(system.ReadRegistryText(parentKey + "\\Nauja", "InstallLocation", true), "");
    EXPECT_TRUE(KeyExists(parent + L"\\Nauja")) << "asked to create it";

    EXPECT_TRUE(system.DeleteRegistryKey(parentKey, "Somvara", false));
    EXPECT_FALSE(KeyExists(parent + L"\\Somvara"));
    EXPECT_TRUE(KeyExists(parent + L"\\Kita")) << "a sibling is not ours";
    EXPECT_FALSE(system.DeleteRegistryKey(parentKey, "Somvara", false)) << "nothing left to delete";
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
}

TEST(UninstallWindowsSystem, ShellFoldersAreTheUsersExistingFolders)
{
    WindowsSystem system("C:\\x\\uninstall.exe");
    for (const ShellFolder which : {ShellFolder::Desktop, ShellFolder::Programs}) {
        const std::string folder = system.ShellFolderPath(which);
        ASSERT_FALSE(folder.empty());
        // Goes through u8string because fs::path would read a plain std::string in the system's
        // code page, not as UTF-8.
        EXPECT_TRUE(fs::is_directory(fs::path(std::u8string(folder.begin(), folder.end())))) << folder;
    }
}

TEST(UninstallWindowsSystem, FilesAndFoldersAreDeletedOnlyWhenTheSystemAllowsIt)
{
    TempFolder temp;
    const fs::path folder = temp.path / L"Šilė & (x)";
    WriteText(folder / "a.txt", "a");
    WriteText(folder / "read-only.txt", "b");
    SetFileAttributesW((folder / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    fs::create_directories(folder / "formos");
    WindowsSystem system("C:\\x\\uninstall.exe");

    const auto entries = system.ListFolder(utf8(folder));
    ASSERT_TRUE(entries);
    // A map, so the order in which the system lists the entries does not matter.
    std::map<std::string, bool> listed;
    for (const FolderEntry& e : *entries)
        listed[e.name] = e.isFolder;
    EXPECT_EQ(listed, (std::map<std::string, bool>{{"a.txt", false}, {"formos", true}, {"read-only.txt", false}}));
    // A missing folder gives no list at all, which keeps it apart from an empty one.
    EXPECT_FALSE(system.ListFolder(utf8(temp.path / "nera")));

    EXPECT_TRUE(system.RemoveFile(utf8(folder / "a.txt")));
    EXPECT_FALSE(system.RemoveFile(utf8(folder / "read-only.txt")));
    EXPECT_FALSE(system.RemoveFile(utf8(folder / "formos")));
    EXPECT_FALSE(system.RemoveFolder(utf8(folder) + "\\")) << "not empty";
    EXPECT_TRUE(system.RemoveFolder(utf8(folder / "formos") + "\\"));
    // The same folder written with a "." step and a closing backslash must still count as the
    // same.
    EXPECT_TRUE(system.SameFolder(utf8(folder), utf8(temp.path) + "\\.\\Šilė & (x)\\"));
    EXPECT_FALSE(system.SameFolder(utf8(folder), utf8(temp.path)));
    // Cleared so that the attribute cannot keep TempFolder from deleting the file.
    SetFileAttributesW((folder / "read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(UninstallWindowsSystem, RunningProgramIsHeldFoundAndEnded)
{
    TempFolder temp;
    const fs::path installed = temp.path / L"Somvara.exe";
    // The copy bears the product's file name, which the process list is expected to show.
    ASSERT_TRUE(CopyFileW(Probe().c_str(), installed.c_str(), FALSE));
    WindowsSystem system("C:\\x\\uninstall.exe");
    EXPECT_TRUE(system.OpenExclusive(utf8(installed))) << "nobody runs it yet";
    EXPECT_FALSE(system.FileExists(utf8(temp.path / "nera.exe")));
    EXPECT_FALSE(system.OpenExclusive(utf8(temp.path / "nera.exe")));

    Child running(installed, L"hold", temp.path);
    ASSERT_TRUE(running.started);
    EXPECT_TRUE(system.FileExists(utf8(installed)));
    EXPECT_TRUE(Eventually([&] { return !system.OpenExclusive(utf8(installed)); }, std::chrono::seconds(10)))
        << "a running program's file cannot be opened exclusively";

    const auto processes = system.Processes();
    ASSERT_TRUE(processes);
    const auto found = std::find_if(processes->begin(), processes->end(), [&](const ProcessEntry& p) {
        return p.id == static_cast<std::int64_t>(running.info.dwProcessId);
    });
    ASSERT_NE(found, processes->end());
    EXPECT_EQ(found->executable, "Somvara.exe");
    EXPECT_TRUE(found->ownedByCurrentUser);

    EXPECT_TRUE(system.EndProcess(found->id));
    ASSERT_TRUE(running.Ended(10000));
    // 0 is the code EndProcess gives; the Child destructor would have ended the process with 1.
    EXPECT_EQ(running.exitCode(), 0u);
    // The system may hold the file a moment longer than the process lives, so this is tried
    // repeatedly.
    EXPECT_TRUE(Eventually([&] { return system.OpenExclusive(utf8(installed)); }, std::chrono::seconds(10)));
}

// The uninstaller's file and its folder go after it has ended, whatever the
// folder is called; a folder that still holds a subfolder stays.
TEST(UninstallWindowsSystem, SelfDeletionRemovesTheUninstallerAndItsEmptyFolderLiterally)
{
    struct Case {
        const wchar_t* folder;
        bool keepsSubfolder;
    };
    // The names hold characters that mean something to the command interpreter, such as %, &, ^
    // and ;, and must be taken as they stand.
    const Case cases[] = {
        {L"Somvara", false},
        {L"Som%PATH%vara & (x) ^!", false},
        {L"Som vara;%TEMP%", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.folder).string());
        TempFolder temp;
        // Serves as the child's temporary folder, so what the self-deletion puts there can be
        // watched until it is gone.
        const fs::path parked = temp.path / L"temp";
        fs::create_directories(parked);
        const fs::path install = temp.path / c.folder;
        const fs::path uninstaller = install / L"uninstall.exe";
        fs::create_directories(install);
        ASSERT_TRUE(CopyFileW(Probe().c_str(), uninstaller.c_str(), FALSE));
        if (c.keepsSubfolder)
            WriteText(install / L"formos" / L"GPM312.ffdata", "<FFData/>");
        // what a command that ran away with the name could reach
        const std::vector<fs::path> decoys = {temp.path / L"Som", temp.path / L"vara", temp.path / L"x",
                                              temp.path / L"Somvara-kita" / L"keep.txt", temp.path / L"keep.txt"};
        for (const fs::path& decoy : decoys)
            WriteText(decoy, "decoy");

        // the program's folder is its current folder, as when started from its shortcut
        SetEnvironmentVariableW(L"TMP", parked.c_str());
        // Child passes no environment block, so the process inherits TMP as it is set at this
        // moment.
        Child uninstalling(uninstaller, L"self-delete", install);
        // Null removes the variable again; otherwise the next TempFolder would be made inside this
        // one.
        SetEnvironmentVariableW(L"TMP", nullptr);
        ASSERT_TRUE(uninstalling.started);
        // The probe lives on for six seconds after asking for its deletion, well within the 30
        // allowed here.
        ASSERT_TRUE(uninstalling.Ended(30000));
        EXPECT_EQ(uninstalling.exitCode(), 0u);

        EXPECT_FALSE(fs::exists(uninstaller));
        if (c.keepsSubfolder) {
            EXPECT_TRUE(fs::exists(install / L"formos" / L"GPM312.ffdata"));
        } else {
            EXPECT_FALSE(fs::exists(install));
        }
        EXPECT_TRUE(Eventually([&] { return fs::is_empty(parked); }, std::chrono::seconds(40)))
            << "the uninstaller's file stays behind";
        for (const fs::path& decoy : decoys)
            EXPECT_TRUE(fs::exists(decoy)) << decoy.string();
        // Six entries are the temp folder, Som, vara, x, Somvara-kita and keep.txt; an install
        // folder that stays makes seven. Another count would mean a stray or a lost entry.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), c.keepsSubfolder ? 7 : 6);
    }
}

}  // namespace
}  // namespace somvara::uninstall
