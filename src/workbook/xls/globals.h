#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xls/records.h"

namespace somvara {

struct XlsSheetEntry {
    std::string name;
    std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
};

// The shared string table, packed into one text so that a table of many empty
// strings costs little more than the stream bytes that hold it.
class XlsSharedStrings {
public:
    void Add(std::string_view text)
    {
        text_ += text;
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(start, ends_[index] - start);
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

// The workbook-wide part of the stream: sheets, shared strings, formats and date system.
struct XlsGlobals {
    std::vector<XlsSheetEntry> sheets;
    XlsSharedStrings sharedStrings;
    std::vector<std::uint16_t> formatOfXf;  // XF index -> number format id
    std::map<std::uint16_t, std::string> formatCodes;
    bool date1904 = false;
};

// Reads the global part from the start of the stream; throws XlsCorrupt for an old
// BIFF version, an encrypted workbook or a damaged stream.
XlsGlobals ReadXlsGlobals(XlsRecordReader& records);

}  // namespace somvara
