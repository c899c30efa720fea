#pragma once

#include <filesystem>
#include <memory>

#include "workbook/workbook.h"

namespace somvara {

// .xlsx / .xlsm: a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path, NumberFormat format);

// .xls (BIFF8): a compound document read with our own compound-file reader.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path, NumberFormat format);

// .ods: an OpenDocument spreadsheet, a zip package read with libzip and expat.
std::unique_ptr<Workbook> OpenOdsWorkbook(const std::filesystem::path& path, NumberFormat format);

}  // namespace somvara
