/*
 * Implements FileLock with LockFileEx on a handle that stays open for the object's life. A lock
 * held elsewhere is an ordinary false; other failures throw FileLockError.
 */
#include <windows.h>

#include <cerrno>
#include <string>

#include "declaration/write_error.h"
#include "desktop/file_lock.h"

namespace somvara::desktop {

namespace {

std::string Reason(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return WriteFailureReason(EACCES);
    case ERROR_PATH_NOT_FOUND: return WriteFailureReason(ENOENT);
    case ERROR_WRITE_PROTECT: return WriteFailureReason(EROFS);
    case ERROR_DISK_FULL: return WriteFailureReason(ENOSPC);
    // Codes without an errno counterpart here keep their number: 32 reads "sistemos klaida 32".
    default: return "sistemos klaida " + std::to_string(error);
    }
}

HANDLE Handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

// Full sharing lets a second opener get its own handle and meet the lock in TryLock, not a sharing
// violation here.
FileLock::FileLock(const std::filesystem::path& lockFile)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    if (Handle(handle_) == INVALID_HANDLE_VALUE)
        throw FileLockError(Reason(GetLastError()));
}

FileLock::~FileLock() { CloseHandle(Handle(handle_)); }

bool FileLock::TryLock()
{
    // The zeroed offset and a length of 1 make every holder contend for the same first byte, which
    // need not exist in the file.
    OVERLAPPED start{};
    if (LockFileEx(Handle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return false;
    throw FileLockError(Reason(error));
}

}  // namespace somvara::desktop
