#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

#include "declaration/read_only_file.h"
#include "workbook/package/zip_archive.h"
#include "workbook/workbook.h"

namespace somvara {
namespace cfb {
class CompoundFile;
}

// Once `stop` is requested, opening throws ReadCancelled (an .xlsx also while it is read).
// .xlsx / .xlsm: a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path, NumberFormat format,
                                           std::stop_token stop = {});
// The same from its archive, already opened; further readers share its open file.
std::unique_ptr<Workbook> OpenXlsxWorkbook(ZipArchive archive, NumberFormat format, std::stop_token stop = {});

// .xls (BIFF8): a compound document read with our own compound-file reader.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path, NumberFormat format,
                                          std::stop_token stop = {});
// The same from the file already open, read from where it is.
std::unique_ptr<Workbook> OpenXlsWorkbook(std::shared_ptr<const ReadOnlyFile> opened, const std::filesystem::path& path,
                                          NumberFormat format, std::stop_token stop = {});
// The same from the file's compound document, already opened from `opened`; further
// readers read the compound document again from that open file.
std::unique_ptr<Workbook> OpenXlsWorkbook(const cfb::CompoundFile& file, std::shared_ptr<const ReadOnlyFile> opened,
                                          const std::filesystem::path& path, NumberFormat format,
                                          std::stop_token stop = {});

// .ods: an OpenDocument spreadsheet, a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenOdsWorkbook(const std::filesystem::path& path, NumberFormat format,
                                          std::stop_token stop = {});
std::unique_ptr<Workbook> OpenOdsWorkbook(ZipArchive archive, NumberFormat format, std::stop_token stop = {});

}  // namespace somvara
