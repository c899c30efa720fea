#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "workbook/workbook.h"
#include "workbook/package/zip_package.h"

namespace somvara {

// Opens an .xlsx/.xlsm held in memory (the fuzzer's and the tests' way in);
// `displayName` stands for the file in error places.
std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                     PackageLimits limits = {});
// The same over bytes that further readers share (SharedOpener), as a decrypted package is.
std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(std::shared_ptr<const std::string> data, std::string displayName,
                                                     NumberFormat format, PackageLimits limits = {});

// Opens an .xlsx/.xlsm file with chosen limits.
// Opens an .xlsx/.xlsm file with chosen limits; once `stop` is requested, opening and
// reading throw ReadCancelled.
std::unique_ptr<Workbook> OpenXlsxWorkbookFile(const std::string& path, NumberFormat format, PackageLimits limits,
                                               std::stop_token stop = {});

}  // namespace somvara
