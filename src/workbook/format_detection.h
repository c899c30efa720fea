#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "workbook/package/zip_archive.h"
#include "workbook/read_error.h"

namespace somvara {

// How many bytes from the start of a file tell what it is.
inline constexpr std::size_t kFormatHeadBytes = 4096;

// The error for a file that is neither a zip package nor a compound document, saying
// what it is from its first bytes: empty, an old Excel file, a web page, text ...
ReadError ForeignFileError(std::string_view head, const std::string& file);

// The Excel version that writes a workbook stream starting with this BOF record
// ("Excel 5.0/95"); for the versions before Excel 97 only.
std::string OldExcelVersion(std::uint16_t bofType, std::uint16_t version);

// What a zip package holds, from the names of its entries and an OpenDocument mimetype.
// Workbook for an Office Open XML workbook and for anything that cannot be told:
// its reader then says what is wrong.
struct ZipContent {
    FileFormat format = FileFormat::Workbook;
    std::string detail;
};
ZipContent InspectZipPackage(const ZipArchive& archive);

}  // namespace somvara
