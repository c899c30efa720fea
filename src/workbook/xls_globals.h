#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "workbook/xls_records.h"

namespace somvara {

struct XlsSheetEntry {
    std::string name;
    std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
};

// The workbook-wide part of the stream: sheets, shared strings, formats and date system.
struct XlsGlobals {
    std::vector<XlsSheetEntry> sheets;
    std::vector<std::string> sharedStrings;
    std::vector<std::uint16_t> formatOfXf;  // XF index -> number format id
    std::map<std::uint16_t, std::string> formatCodes;
    bool date1904 = false;
};

// Reads the global part from the start of the stream; throws XlsCorrupt for an old
// BIFF version, an encrypted workbook or a damaged stream.
XlsGlobals ReadXlsGlobals(XlsRecordReader& records);

}  // namespace somvara
