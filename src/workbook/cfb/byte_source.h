#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "declaration/read_only_file.h"

namespace somvara::cfb {

// The bytes of a compound document, from memory or from a file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset`; a range past the end is an error, never a short read.
    virtual void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

std::unique_ptr<ByteSource> MemorySource(std::vector<std::uint8_t> bytes);
std::unique_ptr<ByteSource> FileSource(const std::filesystem::path& path);
// The bytes of a file already open; `name` names it in errors.
std::unique_ptr<ByteSource> FileSource(std::shared_ptr<const ReadOnlyFile> file, std::string name);

}  // namespace somvara::cfb
