#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workbook/xls/records.h"

namespace somvara {

// One cell value as stored, before it is shown as text.
struct XlsCell {
    enum class Kind : std::uint8_t { Number, Text, SharedText, Bool, Error, Empty };

    std::uint16_t row = 0;  // counted from 0
    std::uint16_t column = 0;
    std::uint16_t xf = 0;
    Kind kind = Kind::Empty;
    std::uint8_t code = 0;  // boolean value or error code
    std::uint32_t sharedString = 0;
    double number = 0;
    std::string text;
};

// Whether records of this type hold value cells (their row is in the first two bytes).
bool IsXlsCellRecord(std::uint16_t type);

// Walks the value cells of one sheet forward from its BOF record, formula results
// included; records of embedded charts are passed over.
class XlsCellScanner {
public:
    XlsCellScanner(XlsRecordReader& records, std::uint64_t sheetOffset);

    // The next value cell in stream order, or nothing after the sheet's end.
    std::optional<XlsCell> Next();
    // The cells of the one record at `recordOffset`, added to `out`.
    void ReadRecordAt(std::uint64_t recordOffset, std::vector<XlsCell>& out);

private:
    std::optional<XlsCell> Decode();
    void ReadFormulaText(XlsCell& cell);

    XlsRecordReader& records_;
    int depth_ = 1;
    bool done_ = false;
    std::vector<XlsCell> queued_;
    std::size_t queuedAt_ = 0;
};

}  // namespace somvara
