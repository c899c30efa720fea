#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "workbook/workbook.h"
#include "workbook/package/zip_package.h"

namespace somvara {

// The bounds for an .ods: those of an .xlsx, but the application's content.xml inflates
// about 25 times, so the whole workbook may inflate further for its size.
PackageLimits OdsLimits();

// Opens an .ods held in memory (the fuzzer's and the tests' way in); `displayName`
// stands for the file in error places.
std::unique_ptr<Workbook> OpenOdsWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                    PackageLimits limits = OdsLimits());

// Opens an .ods file with chosen limits; once `stop` is requested, reading throws ReadCancelled.
std::unique_ptr<Workbook> OpenOdsWorkbookFile(const std::string& path, NumberFormat format, PackageLimits limits,
                                              std::stop_token stop = {});

}  // namespace somvara
