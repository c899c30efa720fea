#include "workbook/cfb/sector_file.h"

#include <algorithm>

#include "workbook/cfb/compound_file_error.h"
#include "workbook/cfb/header.h"

namespace somvara::cfb {

SectorFile::SectorFile(const ByteSource& source, std::uint32_t sectorSize) : source_(source), sectorSize_(sectorSize)
{
    const std::uint64_t size = source.Size();
    sectorCount_ = size > sectorSize ? (size - sectorSize + sectorSize - 1) / sectorSize : 0;
    sectorCount_ = std::min<std::uint64_t>(sectorCount_, std::uint64_t{kMaxRegularSector} + 1);
}

void SectorFile::CheckPresent(std::uint32_t sector, std::uint32_t length, const std::string& subject) const
{
    const std::uint64_t start = (std::uint64_t{sector} + 1) * sectorSize_;
    if (sector >= sectorCount_ || length > sectorSize_ || start + length > source_.Size())
        throw CompoundFileError(DamageKind::SectorPastEnd, subject);
}

void SectorFile::Read(std::uint32_t sector, std::uint32_t within, std::span<std::uint8_t> out,
                      const std::string& subject) const
{
    if (within > sectorSize_ || out.size() > sectorSize_ - within)
        throw CompoundFileError(DamageKind::SectorPastEnd, subject);
    CheckPresent(sector, static_cast<std::uint32_t>(within + out.size()), subject);
    source_.ReadAt((std::uint64_t{sector} + 1) * sectorSize_ + within, out);
}

std::vector<std::uint8_t> SectorFile::ReadWhole(std::uint32_t sector, const std::string& subject) const
{
    std::vector<std::uint8_t> bytes(sectorSize_);
    Read(sector, 0, bytes, subject);
    return bytes;
}

}  // namespace somvara::cfb
