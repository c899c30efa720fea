#include "ffdata/input_file.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "declaration/read_access.h"

namespace somvara {

// binary, or the C runtime would turn "\r\n" into "\n" and stop at a Ctrl-Z byte
InputFile::InputFile(const std::filesystem::path& file)
    : fd_(::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT))
{
    if (fd_ >= 0)
        return;
    // the C runtime refuses a folder and a file held open by another program as if they were
    // forbidden; asking again tells them apart
    error_ = errno;
    if (const int precise = ReadAccessError(file); error_ == EACCES && precise != 0)
        error_ = precise;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::_close(fd_);
}

long InputFile::Read(char* buffer, std::size_t size)
{
    return ::_read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

}  // namespace somvara
