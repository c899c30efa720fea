#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "declaration/read_only_file.h"
#include "workbook/workbook.h"
#include "workbook/package/zip_package.h"

namespace somvara {

// A compound document: an .xls workbook, or an encrypted .xlsx, whose package lies
// encrypted in the streams EncryptionInfo and EncryptedPackage of one.
// `file` is the open file of `path`, read from where it is.
std::unique_ptr<Workbook> OpenCompoundWorkbook(std::shared_ptr<const ReadOnlyFile> file,
                                               const std::filesystem::path& path, NumberFormat format,
                                               std::stop_token stop = {});

// An encrypted .xlsx held in memory; `fileName` names it in errors. The package is
// decrypted with the default password into memory and read from there.
std::unique_ptr<Workbook> OpenEncryptedXlsxFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                      NumberFormat format, PackageLimits limits = {});

}  // namespace somvara
