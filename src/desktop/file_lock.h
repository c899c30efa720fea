#pragma once

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace somvara::desktop {

// An exclusive lock on a small file of its own, held by an open handle: another
// process, or another handle of this one, waits for it. The lock ends with the handle,
// also when the program holding it dies.
class FileLock {
public:
    // Opens `lockFile`, making it when missing; throws FileLockError with the reason.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock when no one holds it; false at once when someone does.
    bool TryLock();

private:
    std::intptr_t handle_;
};

class FileLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Waits up to `patience` for the lock; none when another holder keeps it all that time.
std::unique_ptr<FileLock> WaitForLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience);

}  // namespace somvara::desktop
