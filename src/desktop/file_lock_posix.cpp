#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "declaration/write_error.h"
#include "desktop/file_lock.h"

namespace somvara::desktop {

FileLock::FileLock(const std::filesystem::path& lockFile)
    : handle_(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (handle_ < 0)
        throw FileLockError(WriteFailureReason(errno));
}

FileLock::~FileLock() { close(static_cast<int>(handle_)); }

bool FileLock::TryLock()
{
    // flock, not fcntl: its lock belongs to the open file, so two handles of one process exclude each other too
    while (flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw FileLockError(WriteFailureReason(errno));
    }
    return true;
}

}  // namespace somvara::desktop
