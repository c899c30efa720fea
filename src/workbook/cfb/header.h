#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace somvara::cfb {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatEntries = 109;

// Special sector numbers of the allocation tables.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// The fields of the compound document header this reader uses.
struct Header {
    std::uint32_t sectorSize = 512;
    std::uint32_t miniSectorSize = 64;
    std::uint32_t miniStreamCutoff = 4096;
    std::uint32_t fatSectorCount = 0;
    std::uint32_t firstDirectorySector = kEndOfChain;
    std::uint32_t firstMiniFatSector = kEndOfChain;
    std::uint32_t firstDifatSector = kEndOfChain;
    std::array<std::uint32_t, kHeaderDifatEntries> difat{};
};

// Checks the signature and the sector sizes; other fields are checked where they are used.
Header ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

}  // namespace somvara::cfb
