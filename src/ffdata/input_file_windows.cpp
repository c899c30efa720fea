#include "ffdata/input_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace somvara {

// binary, or the C runtime would turn "\r\n" into "\n" and stop at a Ctrl-Z byte
InputFile::InputFile(const std::filesystem::path& file)
    : fd_(::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT))
{
    if (fd_ < 0)
        error_ = errno;
    // the C runtime refuses a folder as if it were forbidden
    const DWORD attributes = fd_ < 0 ? GetFileAttributesW(file.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (error_ == EACCES && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        error_ = EISDIR;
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
