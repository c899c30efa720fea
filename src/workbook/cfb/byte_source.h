#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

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

}  // namespace somvara::cfb
