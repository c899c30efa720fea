/*
 * Tries a real read-only open and closes it at once, returning errno when the open fails.
 */
#include "declaration/read_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace somvara {

int ReadAccessError(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

}  // namespace somvara
