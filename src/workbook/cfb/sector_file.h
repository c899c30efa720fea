#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "workbook/cfb/byte_source.h"

namespace somvara::cfb {

// The file seen as numbered sectors after the header sector.
class SectorFile {
public:
    SectorFile(const ByteSource& source, std::uint32_t sectorSize);

    std::uint32_t SectorSize() const { return sectorSize_; }
    // Sectors that start inside the file; the last one may be cut short.
    std::uint64_t SectorCount() const { return sectorCount_; }
    std::uint64_t FileSize() const { return source_.Size(); }

    // Reads `out.size()` bytes from `within` of `sector`; `subject` names the
    // structure for the error when they are not all in the file.
    void Read(std::uint32_t sector, std::uint32_t within, std::span<std::uint8_t> out,
              const std::string& subject) const;
    // Checks that the first `length` bytes of `sector` are in the file.
    void CheckPresent(std::uint32_t sector, std::uint32_t length, const std::string& subject) const;
    std::vector<std::uint8_t> ReadWhole(std::uint32_t sector, const std::string& subject) const;

private:
    const ByteSource& source_;
    std::uint32_t sectorSize_;
    std::uint64_t sectorCount_;
};

}  // namespace somvara::cfb
