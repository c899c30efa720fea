#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/read_only_file.h"
#include "workbook/cfb/compound_file_error.h"

namespace somvara::cfb {

struct StreamEntry {
    std::uint32_t id = 0;  // index in the directory
    std::string name;      // UTF-8
    std::uint64_t size = 0;
    bool linked = true;  // reached through the directory tree
};

struct CompoundFileData;

// Reads one stream in pieces. Its sector chain was checked when it was opened,
// so reading fails only when the file itself cannot be read.
class StreamReader {
public:
    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }
    // Positions past the end are taken as the end.
    void Seek(std::uint64_t position);
    // Fills as much of `out` as the stream has left; 0 at its end.
    std::size_t Read(std::span<std::uint8_t> out);

private:
    friend class CompoundFile;
    StreamReader(std::shared_ptr<const CompoundFileData> file, std::vector<std::uint32_t> chain, bool mini,
                 std::uint64_t size);

    std::shared_ptr<const CompoundFileData> file_;
    std::vector<std::uint32_t> chain_;
    bool mini_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

// A read-only compound document (the container of .xls and other old Office
// files). The header, the FAT and the directory are checked when it is opened;
// the mini-FAT and mini stream when the first small stream is opened. Every
// fault is a CompoundFileError.
class CompoundFile {
public:
    static CompoundFile Open(const std::filesystem::path& path);
    // From a file already open; `name` names it in errors.
    static CompoundFile Open(std::shared_ptr<const ReadOnlyFile> file, std::string name);
    static CompoundFile FromMemory(std::span<const std::uint8_t> bytes);

    // Streams directly under the root storage, in directory order.
    std::vector<StreamEntry> RootStreams() const;
    // Stream entries the directory tree does not reach.
    std::vector<StreamEntry> UnlinkedStreams() const;
    // A stream of the root whose name equals `name` ignoring ASCII case; failing
    // that, an unlinked stream of that name.
    std::optional<StreamEntry> FindStream(std::string_view name) const;

    StreamReader OpenStream(const StreamEntry& stream) const;
    std::vector<std::uint8_t> ReadStream(const StreamEntry& stream) const;

private:
    explicit CompoundFile(std::shared_ptr<CompoundFileData> data);

    std::shared_ptr<CompoundFileData> data_;
};

}  // namespace somvara::cfb
