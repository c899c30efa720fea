#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace somvara {

// A file opened once for reading. Readers on any thread read it at offsets of their own,
// never through a shared position, and all of them see the file as it was opened even
// when another program replaces or renames it meanwhile.
class ReadOnlyFile {
public:
    // error() tells whether it opened.
    explicit ReadOnlyFile(const std::filesystem::path& file);
    ~ReadOnlyFile();

    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // 0, or the errno value of why it did not open: EISDIR for a folder, EBUSY for a file
    // another program holds open without sharing it, on every system.
    int error() const { return error_; }
    // its size when it was opened
    std::uint64_t size() const { return size_; }

    // Up to `size` bytes from `offset` into `buffer`: their count, 0 at the end, -1 with
    // errno set on failure.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

private:
    std::intptr_t handle_ = -1;  // the descriptor, or the system's handle
    int error_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace somvara
