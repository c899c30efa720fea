/*
 * Opens a file once, for a descriptor that the reads and the destructor then use. handle_ is set
 * only after the checks have passed, so a failed object holds nothing to close.
 */
#include "declaration/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace somvara {

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        // a folder that may not be listed is still a folder to the user
        std::error_code ignored;
        if (error_ == EACCES && std::filesystem::is_directory(file, ignored))
            error_ = EISDIR;
        return;
    }
    struct stat status {};
    // Opening a folder for reading succeeds here, so the type is checked. A failed fstat leaves
    // `status` zeroed, and errno is taken before close can change it.
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        error_ = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd);
        return;
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(status.st_size);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const
{
    if (handle_ < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        // A signal can interrupt the read before any byte arrives; it is then repeated.
        const ssize_t got = ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

}  // namespace somvara
