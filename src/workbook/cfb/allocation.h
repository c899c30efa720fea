#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/cfb/header.h"
#include "workbook/cfb/sector_file.h"

namespace somvara::cfb {

// Follows a chain from `start` through `table` (FAT or mini-FAT) for at most
// `maxLength` links, stopping early at its end mark. `unitCount` is how many
// sectors (or mini sectors) exist; every link is checked against it and against
// the sectors already passed, so a chain always ends.
std::vector<std::uint32_t> FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                       std::uint64_t maxLength, std::uint64_t unitCount, const std::string& subject);

// The FAT, gathered from the sectors the header's DIFAT and the DIFAT chain list.
std::vector<std::uint32_t> LoadFat(const Header& header, const SectorFile& sectors);

// The mini-FAT: its chain in the FAT decides its length, not the header's count.
std::vector<std::uint32_t> LoadMiniFat(const Header& header, const SectorFile& sectors,
                                       const std::vector<std::uint32_t>& fat);

// Reads the table entries held by the sectors of `chain`.
std::vector<std::uint32_t> ReadTableSectors(const std::vector<std::uint32_t>& chain, const SectorFile& sectors,
                                            const std::string& subject);

}  // namespace somvara::cfb
