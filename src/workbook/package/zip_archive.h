#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "declaration/read_only_file.h"

struct zip;

namespace somvara {

// A zip archive with its directory read, over a file opened once or over bytes in memory:
// what it holds can be told before a reader takes it as its package.
class ZipArchive {
public:
    // Throws a read error placed in `displayName` when the archive cannot be read.
    ZipArchive(std::shared_ptr<const ReadOnlyFile> file, std::string displayName);
    // `data` must outlive the archive and every archive reopened from it.
    ZipArchive(std::string_view data, std::string displayName);
    ZipArchive(ZipArchive&&) noexcept = default;
    ZipArchive& operator=(ZipArchive&&) noexcept = default;

    // Another archive over the same open file or bytes, for a reader on another thread:
    // the library's archive serves one thread.
    ZipArchive Reopened() const;

    std::int64_t EntryCount() const;
    // Whether the directory names the entry, ignoring case.
    bool HasEntry(const char* name) const;
    // Up to `bytes` inflated bytes from the start of an entry named ignoring case; empty
    // when it is missing or cannot be read.
    std::string EntryStart(const char* name, std::size_t bytes) const;

    zip* get() const { return archive_.get(); }
    const std::string& displayName() const { return displayName_; }
    // the size of the file or of the bytes
    std::uint64_t bytes() const { return bytes_; }
    // none for bytes in memory
    const std::shared_ptr<const ReadOnlyFile>& file() const { return file_; }

private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Discard> archive_;
    std::shared_ptr<const ReadOnlyFile> file_;
    std::string_view data_;
    std::string displayName_;
    std::uint64_t bytes_ = 0;
};

// Opens the file and its archive. Throws the error for a file that cannot be opened
// (FileInUseError for one another program holds) or read as a zip archive.
ZipArchive OpenZipArchiveFile(const std::string& path);

}  // namespace somvara
