/*
 * Reads a file through a POSIX descriptor that the object owns and that closes on exec.
 */
#include "ffdata/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace somvara {

InputFile::InputFile(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (fd_ < 0)
        error_ = errno;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

long InputFile::Read(char* buffer, std::size_t size)
{
    // A signal can interrupt read before any byte arrives; only that failure is retried.
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

}  // namespace somvara
