#pragma once

#include <string>
#include <vector>

#include "workbook/package/zip_package.h"

namespace somvara {

struct XlsxSheetEntry {
    std::string name;
    std::string part;             // empty when the workbook names no part for it
    bool noRelationship = false;  // its relationship id is empty or absent: a sheet without cells
};

// What the workbook part and its relationships tell: the sheets in order, the date
// system and where the shared strings and the styles are.
struct XlsxWorkbookInfo {
    std::vector<XlsxSheetEntry> sheets;
    bool date1904 = false;
    std::string sharedStringsPart;
    std::string stylesPart;
};

XlsxWorkbookInfo ReadWorkbookInfo(const ZipPackage& package);

}  // namespace somvara
