#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace somvara::cfb::testing {

using Bytes = std::vector<std::uint8_t>;

struct StreamSpec {
    std::string name;  // ASCII
    Bytes data;
    bool linked = true;  // false leaves its entry out of the directory tree
};

struct WriterOptions {
    std::uint32_t sectorSize = 512;     // 512 or 4096
    std::uint32_t extraFatSectors = 0;  // empty FAT sectors added after the needed ones
};

// A compound document as written, with where its parts lie, so that tests can
// damage one part at a time. Sector numbers count from the sector after the header.
struct CompoundImage {
    Bytes bytes;
    std::uint32_t sectorSize = 512;
    std::vector<std::uint32_t> fatSectors;
    std::vector<std::uint32_t> difatSectors;
    std::vector<std::uint32_t> directorySectors;
    std::vector<std::uint32_t> miniFatSectors;
    std::vector<std::uint32_t> miniStreamSectors;
    std::vector<std::uint32_t> entryOf;                    // directory entry of each stream, in given order
    std::vector<std::vector<std::uint32_t>> streamChains;  // sectors, or mini sectors, of each stream

    std::size_t SectorOffset(std::uint32_t sector) const { return (std::size_t{sector} + 1) * sectorSize; }
    std::size_t EntryOffset(std::uint32_t entry) const;

    void SetHeaderU32(std::size_t at, std::uint32_t value);
    void SetFat(std::uint32_t sector, std::uint32_t next);
    void SetMiniFat(std::uint32_t miniSector, std::uint32_t next);
    void SetEntryU32(std::uint32_t entry, std::size_t at, std::uint32_t value);
    void SetEntryByte(std::uint32_t entry, std::size_t at, std::uint8_t value);
    void SetU32(std::size_t at, std::uint32_t value);
};

// Directory entry fields, by offset in the entry.
constexpr std::size_t kEntryType = 66;
constexpr std::size_t kEntryLeft = 68;
constexpr std::size_t kEntryRight = 72;
constexpr std::size_t kEntryChild = 76;
constexpr std::size_t kEntryStart = 116;
constexpr std::size_t kEntrySize = 120;

// Writes a valid compound document: FAT sectors first, then the DIFAT, the
// directory, the mini-FAT, the mini stream and the large streams, each contiguous.
// Streams under 4096 bytes go to the mini stream; the linked ones form a balanced tree.
CompoundImage WriteCompoundFile(const std::vector<StreamSpec>& streams, const WriterOptions& options = {});

// Distinct, position-dependent bytes, so that a misplaced sector shows.
Bytes Pattern(std::size_t size, std::uint8_t seed);

}  // namespace somvara::cfb::testing
