/*
 * Carries out the removal's requests on Windows: registry access under HKEY_CURRENT_USER, work on
 * files and folders, listing and ending processes, and the deletion of the uninstaller itself.
 * Text crosses this layer as UTF-8 and is converted to and from the wide characters the system
 * calls take. Failures are reported as false, an empty string or nullopt. The program's path is
 * stored at construction and serves StartCommandInterpreter, after whose success the process
 * should end soon, because the interpreter waits for it a limited time.
 */
#include "uninstall/windows_system.h"

#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <memory>
#include <utility>

#include "uninstall/platform_names.h"

namespace somvara::uninstall {
namespace {

std::wstring Wide(const std::string& utf8)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered before it.
    if (utf8.empty())
        return {};
    // The first call measures, the second fills. The explicit length keeps a terminator out of the
    // count, so the string has exactly n characters.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // Measured and filled like Wide, in the other direction; with CP_UTF8 the last two arguments
    // have to be null.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE and OpenProcess as null; this
        // deleter serves both, so neither must reach CloseHandle.
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// With `create` a missing key is made and an existing one is just opened. A failure gives a null
// Key, which callers test before use.
Key OpenKey(const std::string& path, bool create, REGSAM access)
{
    HKEY key = nullptr;
    const std::wstring name = Wide(path);
    const LONG result =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, access, &key);
    return Key(result == ERROR_SUCCESS ? key : nullptr);
}

// a value of another type than text reads as missing
std::string TextValue(HKEY key, const std::string& value)
{
    const std::wstring name = Wide(value);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {};
    // Registry text may be stored without a terminator, hence one extra character. "C:\A" stored
    // with its terminator takes 10 bytes: the buffer holds 6 characters, 5 are read, and dropping
    // the trailing null leaves 4.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &read) !=
        ERROR_SUCCESS)
        return {};
    text.resize(read / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return Utf8(text);
}

std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut off, so the buffer doubles, 260
        // to 520 and on, until the path fits.
        if (n < path.size())
            return path.substr(0, n);
        path.resize(path.size() * 2);
    }
}

std::wstring EnvironmentValue(const wchar_t* name)
{
    // This call counts the terminator and the next one does not: a value of 5 characters gives 6
    // here and 5 in `written`. If the variable grew between the calls, `written` is not below n
    // and the result is empty.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0)
        return {};
    std::wstring value(n, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(written < n ? written : 0);
    return value;
}

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    // Stopping at 3 characters keeps the root "C:\" whole, while "C:\Temp\" becomes "C:\Temp".
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

std::wstring ParentFolder(const std::wstring& path)
{
    // Trimmed first, or "C:\Apps\Somvara\" would yield itself without the separator instead of
    // "C:\Apps". A path with no separator has no parent and gives an empty string.
    const std::wstring trimmed = WithoutTrailingSeparators(path);
    const auto cut = trimmed.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : trimmed.substr(0, cut);
}

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above the buffer's size means the path did not fit and counts as no folder. The
    // trailing separator goes because the caller adds its own.
    return n == 0 || n > MAX_PATH + 1 ? std::wstring() : WithoutTrailingSeparators(buffer);
}

// the TOKEN_USER of a process, empty when it cannot be read
std::vector<BYTE> ProcessUser(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const Handle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    // TOKEN_USER holds a pointer to the SID, which lies further on in this same buffer. The vector
    // may therefore be moved but not copied, as a copy would still point into the first one.
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(rawToken, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

// ours when it runs in this session under this user
bool OwnedByCurrentUser(DWORD id, DWORD session, const std::vector<BYTE>& user)
{
    DWORD theirSession = 0;
    // The session is compared first, as that needs no handle to the process. From here on,
    // whatever cannot be opened or read counts as not ours.
    if (!ProcessIdToSessionId(id, &theirSession) || theirSession != session)
        return false;
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process || user.empty())
        return false;
    const std::vector<BYTE> theirs = ProcessUser(process.get());
    return !theirs.empty() && EqualSid(reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid,
                                       reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

// What the interpreter runs, in the folder the uninstaller was moved to. It
// names nothing but the two files there, so no character of any path reaches
// its command line. It waits while the marker exists, which the system deletes
// when the uninstaller has ended, at most 30 seconds; then it deletes the
// uninstaller, once more after a pause when the file is still held. The
// parenthesised loop ends where it ends on every version of the interpreter.
std::wstring SelfDeletionCommand(const std::wstring& comspec, const std::wstring& marker, const std::wstring& parked)
{
    wchar_t system[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH + 1);
    // The full path keeps the interpreter from searching for ping, and the quotes allow for spaces
    // in it. The bare name is used when the system folder cannot be had.
    const std::wstring ping =
        n == 0 || n > MAX_PATH ? std::wstring(L"ping") : L"\"" + std::wstring(system, n) + L"\\ping.exe\"";
    // Two pings lie about a second apart, so this serves as a pause of one second, and 30 rounds
    // of the loop make the 30 seconds.
    const std::wstring pause = ping + L" -n 2 127.0.0.1 >nul";
    const std::wstring remove = L"del /f /q " + parked + L" >nul 2>&1";
    // The loop variable has a single percent sign, as on a typed command line; a batch file would
    // need two. The text after /c starts with a parenthesis and not a quote, so the interpreter
    // leaves the quotes around ping's path alone. The file names are relative, so the command
    // works only with the folder given to StartHidden as its current one.
    return L"\"" + comspec + L"\" /d /q /c (for /l %i in (1,1,30) do if exist " + marker + L" " + pause +
           L") & if exist " + parked + L" " + remove + L" & if exist " + parked + L" " + ping +
           L" -n 3 127.0.0.1 >nul & " + remove;
}

// The command line is taken by value because CreateProcessW may write into it. The function does
// not wait for the interpreter.
bool StartHidden(const std::wstring& comspec, std::wstring commandLine, const std::wstring& folder)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(comspec.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | IDLE_PRIORITY_CLASS, nullptr, folder.c_str(), &startup, &started))
        return false;
    // Closing the handles does not end the new process; it merely gives up this program's hold on
    // it.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace

// read now, while the name still leads to this program's file
WindowsSystem::WindowsSystem() : WindowsSystem(Utf8(ModulePath())) {}

WindowsSystem::WindowsSystem(std::string ownExecutable) : ownExecutable_(std::move(ownExecutable)) {}

// An empty result can mean a missing key, a missing value or empty text. With createKey the key
// exists afterwards even though there was nothing to read.
std::string WindowsSystem::ReadRegistryText(const std::string& key, const std::string& value, bool createKey)
{
    const Key opened = OpenKey(key, createKey, KEY_QUERY_VALUE);
    return opened ? TextValue(opened.get(), value) : std::string();
}

bool WindowsSystem::DeleteRegistryKey(const std::string& parentKey, const std::string& subkey, bool createParent)
{
    const Key parent = OpenKey(parentKey, createParent, KEY_READ | KEY_WRITE | DELETE);
    if (!parent)
        return false;
    // the key itself goes with its values and subkeys
    return RegDeleteTreeW(parent.get(), Wide(subkey).c_str()) == ERROR_SUCCESS;
}

std::string WindowsSystem::ShellFolderPath(ShellFolder which)
{
    const char* name = which == ShellFolder::Desktop ? "Desktop" : "Programs";
    // Passes false so that a mere lookup does not create the key.
    std::string folder = ReadRegistryText(WindowsNames().shellFoldersKey, name, false);
    if (!folder.empty())
        return folder;
    // the key is kept for old programs and may be missing; the shell knows the folders
    wchar_t path[MAX_PATH] = {};
    // CSIDL_DESKTOPDIRECTORY is the folder on disk, where CSIDL_DESKTOP would name the root of the
    // shell's namespace.
    const int id = which == ShellFolder::Desktop ? CSIDL_DESKTOPDIRECTORY : CSIDL_PROGRAMS;
    if (SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return Utf8(path);
}

bool WindowsSystem::FileExists(const std::string& path)
{
    // True for a folder as well, since folders have attributes too.
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsSystem::OpenExclusive(const std::string& path)
{
    // Sharing mode 0 makes the open fail while another handle to the file is in use, and a running
    // program's file cannot be opened for writing. The handle closes on return, so this is a test
    // at one moment and not a lock.
    const Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.get() != INVALID_HANDLE_VALUE;
}

std::optional<std::vector<FolderEntry>> WindowsSystem::ListFolder(const std::string& folder)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((Wide(folder) + L"\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A place where nothing matches, such as an empty drive root, gives an empty list; other
        // errors give nullopt, so a caller can tell "empty" from "unreadable".
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return std::vector<FolderEntry>{};
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring name = found.cFileName;
        // These two lead to the folder itself and its parent, so a caller that descends into
        // subfolders must not get them. `continue` still runs the loop's condition, which fetches
        // the next entry.
        if (name == L"." || name == L"..")
            continue;
        const bool isFolder = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | 8)) != 0;  // 8: volume label
        entries.push_back({Utf8(name), isFolder});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

bool WindowsSystem::RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

// Succeeds only on an empty folder, so files that stayed behind also keep their folder.
bool WindowsSystem::RemoveFolder(const std::string& folder) { return RemoveDirectoryW(Wide(folder).c_str()) != 0; }

bool WindowsSystem::SameFolder(const std::string& a, const std::string& b)
{
    // Compares what the paths lead to and not their spelling, so a short name or different letter
    // case still matches. FILE_FLAG_BACKUP_SEMANTICS is required to open a folder at all. If
    // either path cannot be opened or is no folder, the answer is false.
    const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const Handle folder(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return folder.get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(folder.get(), &info) &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::optional<std::vector<ProcessEntry>> WindowsSystem::Processes()
{
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    // Read once, before the loop, and compared with the owner of each process in the list.
    const std::vector<BYTE> user = ProcessUser(GetCurrentProcess());
    std::vector<ProcessEntry> list;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        list.push_back({static_cast<std::int64_t>(entry.th32ProcessID), Utf8(entry.szExeFile),
                        OwnedByCurrentUser(entry.th32ProcessID, session, user)});
    return list;
}

bool WindowsSystem::EndProcess(std::int64_t id)
{
    // The check comes before the cast to 32 bits, which would turn 4294967300 into 4 and so pick
    // another process.
    if (id <= 0 || id > MAXDWORD)
        return false;
    const Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id)));
    // True means that the end was started; the process may still exist for a moment afterwards.
    return process && TerminateProcess(process.get(), 0);
}

// Still the path from construction after StartCommandInterpreter has moved the file.
std::string WindowsSystem::OwnExecutable() { return ownExecutable_; }

// A running program's file cannot be deleted, but it can be moved on its
// volume. The uninstaller moves itself out of the folder to be removed, under
// a name of digits, removes the folder itself, and leaves the interpreter only
// its own file to delete once it has ended.
bool WindowsSystem::StartCommandInterpreter(const SelfDeletion& plan)
{
    const std::wstring comspec = EnvironmentValue(L"COMSPEC");
    const std::wstring self = Wide(ownExecutable_);
    if (comspec.empty() || self.empty())
        return false;

    // Process id 1234 gives "~somvara-uninstall-1234.tmp" and ".run": no spaces or special
    // characters, so SelfDeletionCommand can use both names unquoted.
    const std::wstring stem = L"~somvara-uninstall-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring parked = stem + L".tmp";
    const std::wstring marker = stem + L".run";
    std::wstring folder;
    // the temporary folder first; the install folder's parent when that is on another volume
    for (const std::wstring& candidate : {TempFolder(), ParentFolder(Wide(plan.folder))}) {
        // Without flags the move neither copies to another volume nor replaces an existing file;
        // it fails, and the next candidate is tried.
        if (!candidate.empty() && MoveFileExW(self.c_str(), (candidate + L"\\" + parked).c_str(), 0)) {
            folder = candidate;
            break;
        }
    }
    if (folder.empty())
        return false;

    // deleted by the system when this process ends; never handed to the interpreter
    SECURITY_ATTRIBUTES notInherited{sizeof notInherited, nullptr, FALSE};
    const HANDLE running =
        CreateFileW((folder + L"\\" + marker).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    &notInherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Started before anything is deleted, so a failure here can still be undone: closing the
    // marker deletes it, and the uninstaller moves back to its old place.
    if (!StartHidden(comspec, SelfDeletionCommand(comspec, marker, parked), folder)) {
        if (running != INVALID_HANDLE_VALUE)
            CloseHandle(running);
        MoveFileExW((folder + L"\\" + parked).c_str(), self.c_str(), 0);
        return false;
    }
    // `running` stays open on purpose until the process ends

    for (const std::string& file : plan.files)
        DeleteFileW(Wide(file).c_str());
    // a process's current folder cannot be removed
    SetCurrentDirectoryW(folder.c_str());
    // Fails harmlessly while the folder still holds files not named in the plan; the result does
    // not change what the method returns.
    RemoveDirectoryW(Wide(plan.folder).c_str());

    // The interpreter was started at idle priority, so at normal priority this process is favoured
    // and can finish first.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    // The marker lasts as long as this process, so the caller should now let the program end
    // within the interpreter's 30 rounds.
    return true;
}

}  // namespace somvara::uninstall
