#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace somvara::cfb {

constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

enum class EntryType : std::uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

struct DirectoryEntry {
    std::string name;  // UTF-8
    EntryType type = EntryType::Empty;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
    std::uint32_t startSector = 0;
    std::uint64_t size = 0;
};

// Entries of the directory sectors, in order. With 512-byte sectors only the low
// half of a size counts: old writers left garbage in the high half.
std::vector<DirectoryEntry> ParseDirectory(std::span<const std::uint8_t> bytes, bool smallSectors);

// The directory tree: the storage each entry hangs under (kNoEntry when the tree
// does not reach it) and each storage's children in tree order.
struct DirectoryTree {
    std::vector<std::uint32_t> parent;
    std::vector<std::vector<std::uint32_t>> children;
};

// Walks the tree from the root entry; every link is checked, and an entry reached
// twice is a loop, so the walk always ends.
DirectoryTree WalkDirectory(const std::vector<DirectoryEntry>& entries);

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace somvara::cfb
