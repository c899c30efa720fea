#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "workbook/workbook.h"

namespace somvara {

// Reads an .xls workbook held in memory; `fileName` names it in errors.
// The file-based OpenXlsWorkbook does the same from a path.
std::unique_ptr<Workbook> OpenXlsWorkbookFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                    NumberFormat format);

// Reads a bare BIFF8 workbook stream (the "Workbook" stream's bytes), as fuzzing feeds it.
std::unique_ptr<Workbook> OpenXlsStreamFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                  NumberFormat format);

}  // namespace somvara
