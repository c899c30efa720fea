#pragma once

#include <cstddef>
#include <filesystem>

namespace somvara {

// A file read as raw bytes, not inherited by child processes, closed with the object.
class InputFile {
public:
    // error() tells whether it opened: 0, or the errno value of the failure.
    explicit InputFile(const std::filesystem::path& file);
    ~InputFile();

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int error() const { return error_; }

    // Up to `size` bytes into `buffer`: their count, 0 at the end, -1 with errno set on failure.
    long Read(char* buffer, std::size_t size);

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace somvara
