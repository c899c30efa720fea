/*
 * Polls a file lock every few milliseconds until it is taken or time runs out.
 */
#include "desktop/file_lock.h"

#include <thread>

namespace somvara::desktop {

std::unique_ptr<FileLock> WaitForLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience)
{
    auto lock = std::make_unique<FileLock>(lockFile);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The lock is tried before the clock is read, so zero patience still gets one attempt.
    while (!lock->TryLock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lock;
}

}  // namespace somvara::desktop
