#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace somvara::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes U16(std::uint16_t value);
Bytes U32(std::uint32_t value);
Bytes F64(double value);
Bytes Join(std::initializer_list<Bytes> parts);

Bytes Record(std::uint16_t type, const Bytes& body);
Bytes Bof(std::uint16_t kind, std::uint16_t version = 0x0600);
Bytes Eof();

// String bodies: a count of `countBytes` bytes, an option byte, the characters;
// `wide` stores them as UTF-16 (each char of `text` is one code unit).
Bytes XlsString(std::u16string_view text, bool wide, int countBytes = 2);

// Cell records; rows and columns count from 0.
Bytes NumberCell(std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf = 0);
Bytes RkCell(std::uint16_t row, std::uint16_t column, std::uint32_t rk, std::uint16_t xf = 0);
Bytes LabelSstCell(std::uint16_t row, std::uint16_t column, std::uint32_t index);
Bytes LabelCell(std::uint16_t row, std::uint16_t column, std::u16string_view text);
Bytes BoolErrCell(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool isError);
// A formula with an 8-byte cached result and no expression.
Bytes FormulaCell(std::uint16_t row, std::uint16_t column, const Bytes& result);
Bytes FormulaNonNumber(std::uint8_t kind, std::uint8_t value);  // 0 text, 1 bool, 2 error, 3 empty
Bytes StringRecord(std::u16string_view text);

// The shared string table as an SST record and as many CONTINUE records as its strings
// need, each body at most `maxBody` bytes. Strings break across records between whole
// characters, the rest led by a fresh option byte, as the application writes them; every
// `richEvery`-th string carries two formatting runs.
std::vector<Bytes> SharedStringTable(const std::vector<std::u16string>& strings, std::size_t maxBody = 8224,
                                     std::size_t richEvery = 7);

// A workbook stream: global records, then one substream per sheet; BOUNDSHEET
// offsets are filled in.
struct TestSheet {
    std::u16string name;
    std::vector<Bytes> records;  // between the sheet's BOF and EOF
    std::uint8_t type = 0;       // BOUNDSHEET sheet type: 0 worksheet, 2 chart
};
Bytes WorkbookStream(const std::vector<Bytes>& globalRecords, const std::vector<TestSheet>& sheets);

// The workbook stream with every BOUNDSHEET offset moved by `by` bytes.
Bytes WithSheetOffsetsMoved(Bytes stream, std::int32_t by);

// A compound document holding the given streams.
Bytes CompoundFile(const std::vector<std::pair<std::string, Bytes>>& streams);

}  // namespace somvara::testing
