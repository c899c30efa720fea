#include "workbook/cfb/header.h"

#include <algorithm>
#include <string>

#include "workbook/cfb/compound_file_error.h"
#include "workbook/cfb/little_endian.h"

namespace somvara::cfb {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

Header ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes)
{
    if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        throw CompoundFileError(DamageKind::NotCompoundFile, {});

    // the version field is not trusted: the sector size alone decides the layout
    const std::uint16_t sectorShift = ReadU16(bytes, 30);
    const std::uint16_t miniSectorShift = ReadU16(bytes, 32);
    if (sectorShift != 9 && sectorShift != 12)
        throw CompoundFileError(DamageKind::BadHeader, "sector shift " + std::to_string(sectorShift));
    if (miniSectorShift != 6)
        throw CompoundFileError(DamageKind::BadHeader, "mini sector shift " + std::to_string(miniSectorShift));

    Header header;
    header.sectorSize = 1u << sectorShift;
    header.miniSectorSize = 1u << miniSectorShift;
    header.fatSectorCount = ReadU32(bytes, 44);
    header.firstDirectorySector = ReadU32(bytes, 48);
    header.miniStreamCutoff = ReadU32(bytes, 56);
    header.firstMiniFatSector = ReadU32(bytes, 60);
    // the count of mini-FAT sectors at 64 is wrong in files of some writers; its chain decides
    header.firstDifatSector = ReadU32(bytes, 68);
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        header.difat[i] = ReadU32(bytes, 76 + 4 * i);
    return header;
}

}  // namespace somvara::cfb
