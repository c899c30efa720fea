#include "ffdata/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "declaration/path_text.h"
#include "declaration/system_error_text.h"
#include "declaration/write_error.h"
#include "ffdata/kept_file.h"
#include "ffdata/windows_write_error.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

// The errno value whose reason reads the same; 0 when none does.
int ErrorNumber(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_CRC:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE: return EIO;
    default: return 0;
    }
}

std::string SystemText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text, length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
        wide.pop_back();
    const std::string number = "klaida " + std::to_string(error);
    if (wide.empty())
        return number;
    return Utf8Path(fs::path(wide)) + " (" + number + ")";
}

// Windows says "path not found" also when a file stands where a folder should be.
bool FileInPlaceOfAFolder(const fs::path& path)
{
    for (fs::path folder = path.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    return false;
}

}  // namespace

[[noreturn]] void ThrowWindowsWriteError(const fs::path& path, unsigned long error)
{
    if (error == ERROR_PATH_NOT_FOUND && FileInPlaceOfAFolder(path))
        throw WriteError(Utf8Path(path), ENOTDIR);
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE)
        throw FileInUseError(Utf8Path(path));
    if (const int number = ErrorNumber(error))
        throw WriteError(Utf8Path(path), number);
    throw WriteError(Utf8Path(path), SystemFailureReason(), SystemText(error));
}

namespace {

[[noreturn]] void Fail(const fs::path& path, DWORD error) { ThrowWindowsWriteError(path, error); }

// Refuses a target that is a folder, read-only, or held open by another program.
// A viewer that holds the file without sharing its deletion would make the final move
// fail after all the work; asking for delete access finds it first.
void CheckReplaceable(const fs::path& file)
{
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return;
        Fail(file, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw WriteError(Utf8Path(file), EISDIR);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        throw WriteError(Utf8Path(file), EACCES);
    HANDLE probe = CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        Fail(file, GetLastError());
    CloseHandle(probe);
}

// The longest name of one folder entry, in UTF-16 units.
constexpr std::size_t kLongestEntryName = 255;

// Beside the file, its name with a random suffix; a long name is cut to leave room for it.
std::wstring TemporaryName(const fs::path& file)
{
    static std::random_device random;
    wchar_t suffix[32];
    const int suffixLength = std::swprintf(suffix, 32, L".%08x.tmp", random());
    std::wstring name = file.filename().native();
    name.resize(std::min(name.size(), kLongestEntryName - static_cast<std::size_t>(suffixLength)));
    // a cut between the halves of a surrogate pair would leave a name Windows refuses
    if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF)
        name.pop_back();
    return (file.parent_path() / (name + suffix)).native();
}

bool SetDeletedOnClose(HANDLE handle, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The new file until it is moved over the target. It is marked for deletion while it is
// written, so that even a killed process leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& file, const fs::path& target) : target_(target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = TemporaryName(file);
            handle_ = CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (handle_ == INVALID_HANDLE_VALUE)
            Fail(target_, GetLastError());
        if (!SetDeletedOnClose(handle_, true)) {
            const DWORD error = GetLastError();
            CloseHandle(handle_);
            DeleteFileW(name_.c_str());
            handle_ = INVALID_HANDLE_VALUE;
            Fail(target_, error);
        }
    }

    ~TemporaryFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        if (kept_)
            DeleteFileW(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE handle() const { return handle_; }

    void Flush()
    {
        if (!FlushFileBuffers(handle_))
            Fail(target_, GetLastError());
    }

    // Keeps the file past its closing and moves it over `file`.
    void ReplaceFile(const fs::path& file)
    {
        if (!SetDeletedOnClose(handle_, false))
            Fail(target_, GetLastError());
        kept_ = true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        if (!closed)
            Fail(target_, GetLastError());
        if (!MoveFileExW(name_.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            Fail(target_, GetLastError());
        kept_ = false;
    }

private:
    fs::path target_;
    std::wstring name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool kept_ = false;  // the file no longer goes by itself when closed
};

// Buffered output to a file handle that remembers the first write error. Bytes go out
// as they are: no text mode turns "\n" into "\r\n".
class HandleBuffer : public std::streambuf {
public:
    explicit HandleBuffer(HANDLE handle) : handle_(handle), buffer_(1 << 16)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    DWORD error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const char* data = pbase();
        DWORD left = static_cast<DWORD>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            DWORD written = 0;
            if (!WriteFile(handle_, data, left, &written, nullptr)) {
                error_ = GetLastError();
                break;
            }
            data += written;
            left -= written;
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    HANDLE handle_;
    std::vector<char> buffer_;
    DWORD error_ = 0;
};

// Bytes of an open file from `offset`: their count, 0 at the end or on failure.
DWORD ReadAt(HANDLE handle, char* buffer, DWORD size, LONGLONG offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, buffer, size, &got, &place))
        return 0;
    return got;
}

// Whether the file holds exactly the bytes written to `handle`; a file that cannot be read differs.
bool SameBytes(HANDLE handle, const fs::path& file)
{
    HANDLE other = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER mine{};
    LARGE_INTEGER theirs{};
    bool same = GetFileSizeEx(handle, &mine) && GetFileSizeEx(other, &theirs) && mine.QuadPart == theirs.QuadPart;
    std::vector<char> a(1 << 16);
    std::vector<char> b(a.size());
    for (LONGLONG offset = 0; same && offset < mine.QuadPart;) {
        const DWORD got = ReadAt(handle, a.data(), static_cast<DWORD>(a.size()), offset);
        same =
            got > 0 && ReadAt(other, b.data(), got, offset) == got && std::equal(a.begin(), a.begin() + got, b.begin());
        offset += got;
    }
    CloseHandle(other);
    return same;
}

bool Exists(const fs::path& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Windows has no unnamed files; the temporary file marked for deletion serves either kind.
std::optional<fs::path> Replace(const fs::path& target, const std::function<void(std::ostream&)>& write,
                                const EarlierFileKeeping* keeping)
{
    CheckReplaceable(target);
    TemporaryFile temporary(target, target);
    HandleBuffer buffer(temporary.handle());
    std::ostream out(&buffer);
    write(out);
    out.flush();
    if (buffer.error() != 0)
        Fail(target, buffer.error());
    if (!out)
        throw WriteError(Utf8Path(target), EIO);
    temporary.Flush();

    // the earlier file is on disk under its kept name before the new one takes its place
    std::optional<fs::path> kept;
    if (keeping && Exists(target) && !SameBytes(temporary.handle(), target))
        kept = KeepEarlierFile(target, *keeping);
    try {
        if (kept && keeping->kept)
            keeping->kept(*kept);
        temporary.ReplaceFile(target);
    } catch (...) {
        // the kept name goes only while the earlier file still stands at the target
        if (kept && Exists(target))
            DeleteFileW(kept->c_str());
        throw;
    }
    return kept;
}

}  // namespace

void WriteFileAtomically(const fs::path& target, const std::function<void(std::ostream&)>& write, TemporaryKind)
{
    Replace(target, write, nullptr);
}

std::optional<fs::path> WriteFileKeepingEarlier(const fs::path& target, const std::function<void(std::ostream&)>& write,
                                                const EarlierFileKeeping& keeping)
{
    return Replace(target, write, &keeping);
}

void CreateFolder(const fs::path& folder)
{
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        throw WriteError(Utf8Path(folder), ENOTDIR);
    }
    Fail(folder, error);
}

}  // namespace somvara
