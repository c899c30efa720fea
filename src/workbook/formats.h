#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

#include "workbook/workbook.h"

namespace somvara {
namespace cfb {
class CompoundFile;
}

// Once `stop` is requested, opening throws ReadCancelled (an .xlsx also while it is read).
// .xlsx / .xlsm: a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path, NumberFormat format,
                                           std::stop_token stop = {});

// .xls (BIFF8): a compound document read with our own compound-file reader.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path, NumberFormat format,
                                          std::stop_token stop = {});
// The same from the file's compound document, already opened.
std::unique_ptr<Workbook> OpenXlsWorkbook(const cfb::CompoundFile& file, const std::filesystem::path& path,
                                          NumberFormat format, std::stop_token stop = {});

// .ods: an OpenDocument spreadsheet, a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenOdsWorkbook(const std::filesystem::path& path, NumberFormat format,
                                          std::stop_token stop = {});

}  // namespace somvara
