#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace somvara {

struct ZipEntryDamage {
    std::string entry;
    std::string detail;
};

// Reads `count` bytes at `offset` of the archive into `out`; false when it cannot.
using ZipByteReader = std::function<bool(std::uint64_t offset, std::size_t count, char* out)>;

// Looks through the central directory of a zip archive of `size` bytes for an entry the
// zip library cannot open and says which and why, for the error of a package it refused.
// Finds entries whose size or offset holds 0xFFFFFFFF, the mark of a value kept in a zip64
// field, without that field.
std::optional<ZipEntryDamage> FindDamagedZipEntry(std::uint64_t size, const ZipByteReader& read);

}  // namespace somvara
