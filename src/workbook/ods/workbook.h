#pragma once

#include <memory>
#include <string>

#include "workbook/workbook.h"
#include "workbook/xlsx/package.h"

namespace somvara {

// Opens an .ods held in memory (the fuzzer's and the tests' way in); `displayName`
// stands for the file in error places.
std::unique_ptr<Workbook> OpenOdsWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                    XlsxLimits limits = {});

// Opens an .ods file with chosen limits.
std::unique_ptr<Workbook> OpenOdsWorkbookFile(const std::string& path, NumberFormat format, XlsxLimits limits);

}  // namespace somvara
