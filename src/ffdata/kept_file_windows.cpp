/*
 * Gives a file a second name by hard link, or by a flushed copy where links cannot be made, moves
 * a file only to a free name and formats its local modification time. A taken name comes back as
 * false, while other errors of keeping and moving are thrown by way of ThrowWindowsWriteError.
 * GetLastError is read straight after a failed call, before another call can change it.
 */
#include "ffdata/kept_file.h"

#include <windows.h>

#include <cstdio>

#include "declaration/path_text.h"
#include "ffdata/windows_write_error.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailKeeping(const fs::path& kept, DWORD error)
{
    // Borrows the wording of ThrowWindowsWriteError and rethrows it as KeepError with the same
    // place, reason and technical text. An exception that is no WriteError passes through
    // unchanged.
    try {
        ThrowWindowsWriteError(kept.parent_path(), error);
    } catch (const WriteError& failure) {
        throw KeepError(failure.place().file, failure.reason(), failure.technical());
    }
}

bool AlreadyThere(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// FAT and many network shares have no hard links
bool LinksImpossible(DWORD error)
{
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_NOT_SAME_DEVICE ||
           error == ERROR_TOO_MANY_LINKS || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_PARAMETER;
}

bool KeepCopy(const fs::path& earlier, const fs::path& kept)
{
    // the copy keeps the earlier file's time and attributes
    if (!CopyFileExW(earlier.c_str(), kept.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        const DWORD error = GetLastError();
        if (AlreadyThere(error))
            return false;
        FailKeeping(kept, error);
    }
    // FlushFileBuffers needs a handle with write access, so the finished copy is opened again just
    // to force it to disk.
    HANDLE copy = CreateFileW(kept.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
    // Taken before CloseHandle and DeleteFileW can overwrite it; it has a meaning only when
    // flushed is false.
    const DWORD error = GetLastError();
    if (copy != INVALID_HANDLE_VALUE)
        CloseHandle(copy);
    if (!flushed) {
        DeleteFileW(kept.c_str());
        FailKeeping(kept, error);
    }
    return true;
}

// Passed straight to snprintf, a WORD would be promoted to int, while %u expects an unsigned.
unsigned Unsigned(WORD value) { return value; }

}  // namespace

bool KeepUnder(const fs::path& earlier, const fs::path& kept)
{
    // The new name comes first here, the reverse of CopyFileExW.
    if (CreateHardLinkW(kept.c_str(), earlier.c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    if (AlreadyThere(error))
        return false;
    // Access denied also counts as a link that cannot be made, so the copy is tried and, if access
    // is really refused, reports its own error.
    if (!LinksImpossible(error))
        FailKeeping(kept, error);
    return KeepCopy(earlier, kept);
}

bool MoveWithoutReplacing(const fs::path& from, const fs::path& to)
{
    // Without MOVEFILE_REPLACE_EXISTING a taken name makes the call fail, and without
    // MOVEFILE_COPY_ALLOWED so does a move to another volume. Write-through holds the return until
    // the move is on disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    if (AlreadyThere(error))
        return false;
    ThrowWindowsWriteError(to, error);
}

std::string ModificationStamp(const fs::path& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
        return {};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    // the time zone's rule of that day, not today's
    if (!FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u-%02u-%02u", Unsigned(local.wYear), Unsigned(local.wMonth),
                      Unsigned(local.wDay), Unsigned(local.wHour), Unsigned(local.wMinute), Unsigned(local.wSecond));
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace somvara
