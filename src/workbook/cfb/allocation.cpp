/*
 * Turns the allocation tables of a compound document into flat arrays of links, where entry n
 * names the sector that follows sector n. LoadFat comes first, since LoadMiniFat finds its own
 * sectors by following a chain through the FAT. Both pass their sector lists to ReadTableSectors,
 * which joins the entries in list order. FollowChain walks either table and checks a link before
 * using it as an index. Damage found here is thrown as a CompoundFileError.
 */
#include "workbook/cfb/allocation.h"

#include "workbook/cfb/compound_file_error.h"
#include "workbook/cfb/little_endian.h"

namespace somvara::cfb {

std::vector<std::uint32_t> FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                       std::uint64_t maxLength, std::uint64_t unitCount, const std::string& subject)
{
    std::vector<std::uint32_t> chain;
    // One flag for each existing unit, so a repeated link is caught and the walk cannot take more
    // than unitCount steps.
    std::vector<bool> passed(unitCount);
    std::uint32_t link = start;
    while (chain.size() < maxLength && link != kEndOfChain) {
        // Any other special mark in place of a link is damage; only kEndOfChain may end a chain
        // early.
        if (link > kMaxRegularSector)
            throw CompoundFileError(DamageKind::BrokenChain, subject);
        if (link >= unitCount)
            throw CompoundFileError(DamageKind::SectorPastEnd, subject);
        if (passed[link])
            throw CompoundFileError(DamageKind::ChainLoop, subject);
        passed[link] = true;
        chain.push_back(link);
        // The last wanted link needs no successor, so its table entry is not looked up and may
        // even be missing.
        if (chain.size() == maxLength)
            break;
        // a sector the table does not cover has no known successor
        if (link >= table.size())
            throw CompoundFileError(DamageKind::BrokenChain, subject);
        link = table[link];
    }
    // May be shorter than maxLength without an error; a caller that needs an exact length has to
    // compare.
    return chain;
}

std::vector<std::uint32_t> ReadTableSectors(const std::vector<std::uint32_t>& chain, const SectorFile& sectors,
                                            const std::string& subject)
{
    // An entry takes 4 bytes, so a 512-byte sector holds 128.
    const std::uint32_t perSector = sectors.SectorSize() / 4;
    std::vector<std::uint32_t> table;
    table.reserve(chain.size() * perSector);
    for (const std::uint32_t sector : chain) {
        const std::vector<std::uint8_t> bytes = sectors.ReadWhole(sector, subject);
        for (std::uint32_t i = 0; i < perSector; ++i)
            table.push_back(ReadU32(bytes, 4 * i));
    }
    return table;
}

std::vector<std::uint32_t> LoadFat(const Header& header, const SectorFile& sectors)
{
    // every FAT sector is a sector of the file, which bounds the table by the file size
    const std::uint32_t count = header.fatSectorCount;
    if (count > sectors.SectorCount())
        throw CompoundFileError(
            DamageKind::BadAllocationTable,
            "FAT: " + std::to_string(count) + " sectors in a file of " + std::to_string(sectors.SectorCount()));

    std::vector<std::uint32_t> fatSectors(header.difat.begin(),
                                          header.difat.begin() + std::min<std::size_t>(count, kHeaderDifatEntries));
    // The last 4 bytes of a DIFAT sector link to the next one, so a 512-byte sector lists 128 - 1
    // = 127 FAT sectors.
    const std::uint32_t perDifatSector = sectors.SectorSize() / 4 - 1;
    std::vector<bool> passed(sectors.SectorCount());
    std::uint32_t next = header.firstDifatSector;
    // When the header's own entries are enough, the loop is skipped and firstDifatSector is never
    // looked at.
    while (fatSectors.size() < count) {
        if (next > kMaxRegularSector)
            throw CompoundFileError(DamageKind::BrokenChain, "DIFAT");
        if (next >= sectors.SectorCount())
            throw CompoundFileError(DamageKind::SectorPastEnd, "DIFAT");
        if (passed[next])
            throw CompoundFileError(DamageKind::ChainLoop, "DIFAT");
        passed[next] = true;
        const std::vector<std::uint8_t> bytes = sectors.ReadWhole(next, "DIFAT");
        for (std::uint32_t i = 0; i < perDifatSector && fatSectors.size() < count; ++i)
            fatSectors.push_back(ReadU32(bytes, 4 * i));
        next = ReadU32(bytes, 4 * perDifatSector);
    }

    for (const std::uint32_t sector : fatSectors)
        if (sector > kMaxRegularSector)
            throw CompoundFileError(DamageKind::BadAllocationTable, "FAT");
    return ReadTableSectors(fatSectors, sectors, "FAT");
}

std::vector<std::uint32_t> LoadMiniFat(const Header& header, const SectorFile& sectors,
                                       const std::vector<std::uint32_t>& fat)
{
    // some writers mark an absent mini-FAT as free instead of as an end of chain
    if (header.firstMiniFatSector == kFreeSector)
        return {};
    // The sector count sets no real limit on the length, as a chain without repeats cannot be
    // longer.
    const auto chain =
        FollowChain(fat, header.firstMiniFatSector, sectors.SectorCount(), sectors.SectorCount(), "mini-FAT");
    return ReadTableSectors(chain, sectors, "mini-FAT");
}

}  // namespace somvara::cfb
