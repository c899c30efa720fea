#pragma once

#include <string>
#include <vector>

#include "workbook/package/zip_package.h"

namespace somvara {

// Whether a zip archive is an OpenDocument spreadsheet: by its mimetype entry, or, when it
// has none, by a content.xml without the parts of an Office Open XML package.
bool IsOdsPackage(const ZipArchive& archive);

// Refuses, before any sheet is read, a package whose mimetype names another kind of
// document, that has no content.xml, or whose content is encrypted.
void CheckOdsPackage(const ZipPackage& package);

// The names of the sheets in workbook order: one pass over content.xml.
std::vector<std::string> ReadOdsSheetNames(const ZipPackage& package);

}  // namespace somvara
