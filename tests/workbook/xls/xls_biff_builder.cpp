/*
 * Builds .xls files byte by byte for tests. The small helpers encode little-endian values, Record
 * puts a type and length before a body, and the cell functions return complete records for a
 * sheet. WorkbookStream joins global records, such as those from SharedStringTable, with the
 * sheets and fills in where each sheet starts; CompoundFile then wraps named streams into the
 * outer container. WithSheetOffsetsMoved alters a finished stream, so it belongs between those two
 * steps.
 */
#include "workbook/xls/xls_biff_builder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "cfb_writer.h"

namespace somvara::testing {

// Low byte first: 0x1234 becomes 34 12. The wider encoders build on this order.
Bytes U16(std::uint16_t value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

Bytes U32(std::uint32_t value)
{
    return Join({U16(static_cast<std::uint16_t>(value)), U16(static_cast<std::uint16_t>(value >> 16))});
}

Bytes F64(double value)
{
    // Takes the bit pattern, not a converted integer, and writes the low half first: 1.0 ends in
    // the bytes F0 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return Join({U32(static_cast<std::uint32_t>(bits)), U32(static_cast<std::uint32_t>(bits >> 32))});
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The length counts the body without the 4 header bytes and has 16 bits, so a body may not exceed
// 65535 bytes. An empty body still yields a 4-byte record.
Bytes Record(std::uint16_t type, const Bytes& body)
{
    return Join({U16(type), U16(static_cast<std::uint16_t>(body.size())), body});
}

Bytes Bof(std::uint16_t kind, std::uint16_t version)
{
    return Record(0x0809, Join({U16(version), U16(kind), U16(0x0DBB), U16(0x07CC), U32(0), U32(0x0006)}));
}

Bytes Eof() { return Record(0x000A, {}); }

// The count is in UTF-16 units, not bytes, and takes one byte or two. Wide "Hi" with a two-byte
// count gives 02 00 01 48 00 69 00. Narrow text keeps only the low byte of each unit, so it must
// not contain units above 0xFF.
Bytes XlsString(std::u16string_view text, bool wide, int countBytes)
{
    Bytes out =
        countBytes == 1 ? Bytes{static_cast<std::uint8_t>(text.size())} : U16(static_cast<std::uint16_t>(text.size()));
    out.push_back(wide ? 1 : 0);
    for (char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit));
        if (wide)
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

namespace {
Bytes CellStart(std::uint16_t row, std::uint16_t column, std::uint16_t xf)
{
    return Join({U16(row), U16(column), U16(xf)});
}
}  // namespace

Bytes NumberCell(std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf)
{
    return Record(0x0203, Join({CellStart(row, column, xf), F64(value)}));
}

// The caller supplies the number already packed in RK form; no conversion happens here.
Bytes RkCell(std::uint16_t row, std::uint16_t column, std::uint32_t rk, std::uint16_t xf)
{
    return Record(0x027E, Join({CellStart(row, column, xf), U32(rk)}));
}

// The index is the zero-based position of the text in the vector given to SharedStringTable.
Bytes LabelSstCell(std::uint16_t row, std::uint16_t column, std::uint32_t index)
{
    return Record(0x00FD, Join({CellStart(row, column, 0), U32(index)}));
}

Bytes LabelCell(std::uint16_t row, std::uint16_t column, std::u16string_view text)
{
    return Record(0x0204, Join({CellStart(row, column, 0), XlsString(text, true)}));
}

Bytes BoolErrCell(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool isError)
{
    return Record(0x0205, Join({CellStart(row, column, 0), Bytes{value, static_cast<std::uint8_t>(isError)}}));
}

// The result must be exactly 8 bytes, from F64 for a number or FormulaNonNumber otherwise. The
// expression length is zero, so the record carries just the cached result.
Bytes FormulaCell(std::uint16_t row, std::uint16_t column, const Bytes& result)
{
    return Record(0x0006, Join({CellStart(row, column, 0), result, U16(0), U32(0), U16(0)}));
}

// The two closing FF bytes sit where a double keeps its sign and exponent, which is how a reader
// tells this from a numeric result.
Bytes FormulaNonNumber(std::uint8_t kind, std::uint8_t value) { return Bytes{kind, 0, value, 0, 0, 0, 0xFF, 0xFF}; }

Bytes StringRecord(std::u16string_view text) { return Record(0x0207, XlsString(text, true)); }

namespace {

// Fills record bodies up to a size, starting a CONTINUE record when one is full.
class RecordSplitter {
public:
    explicit RecordSplitter(std::size_t maxBody) : maxBody_(maxBody) {}

    // The subtraction is unsigned, so the body must never outgrow the limit. As PutCharacter may
    // open a record with an option byte plus two character bytes, maxBody has to be at least 3.
    std::size_t Room() const { return maxBody_ - body_.size(); }
    void Break() { Flush(); }
    // May split anywhere and adds no option byte on a break. It flushes only when another byte is
    // waiting, so an exactly full record is not followed by an empty one.
    void Put(const Bytes& bytes)
    {
        for (std::uint8_t byte : bytes) {
            if (Room() == 0)
                Flush();
            body_.push_back(byte);
        }
    }
    // Puts a character of `width` bytes; a new record starts with the option byte.
    void PutCharacter(char16_t unit, bool wide)
    {
        const std::size_t width = wide ? 2 : 1;
        // A wide character is never split: with one byte left, the record closes one byte short
        // and the next starts with 01 and both character bytes.
        if (Room() < width) {
            Flush();
            body_.push_back(wide ? 1 : 0);
        }
        body_.push_back(static_cast<std::uint8_t>(unit));
        if (wide)
            body_.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    std::vector<Bytes> Finish(std::uint16_t firstType)
    {
        // Flushing unconditionally guarantees a first record even if nothing was put, so front()
        // is valid. The records are moved out afterwards, so this can be called only once per
        // splitter.
        Flush();
        records_.front() = Record(firstType, records_.front());
        for (std::size_t i = 1; i < records_.size(); ++i)
            records_[i] = Record(0x003C, records_[i]);
        return std::move(records_);
    }

private:
    void Flush()
    {
        records_.push_back(std::move(body_));
        body_.clear();
    }

    std::size_t maxBody_;
    Bytes body_;
    std::vector<Bytes> records_;
};

}  // namespace

// Returns the table record followed by its continuations, to be placed in order among the global
// records. Every richEvery-th string, from the first, gets formatting runs: 3 marks strings 0, 3
// and 6, and 0 marks none.
std::vector<Bytes> SharedStringTable(const std::vector<std::u16string>& strings, std::size_t maxBody,
                                     std::size_t richEvery)
{
    RecordSplitter out(maxBody);
    out.Put(Join({U32(static_cast<std::uint32_t>(strings.size())), U32(static_cast<std::uint32_t>(strings.size()))}));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& text = strings[i];
        const bool wide = std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit > 0xFF; });
        const bool rich = richEvery != 0 && i % richEvery == 0;
        // the application never breaks a string's header
        const std::size_t header = 3 + (rich ? 2 : 0);
        if (out.Room() < header)
            out.Break();
        Bytes start = Join({U16(static_cast<std::uint16_t>(text.size())),
                            Bytes{static_cast<std::uint8_t>((wide ? 0x01 : 0) | (rich ? 0x08 : 0))}});
        if (rich)
            start = Join({start, U16(2)});
        out.Put(start);
        for (char16_t unit : text)
            out.PutCharacter(unit, wide);
        // Two runs of start position and font index, matching the count of 2 in the header. For
        // five characters the second run starts at 2. They must come after the characters.
        if (rich)
            out.Put(Join({U16(0), U16(1), U16(static_cast<std::uint16_t>(text.size() / 2)), U16(2)}));
    }
    return out.Finish(0x00FC);
}

Bytes WorkbookStream(const std::vector<Bytes>& globalRecords, const std::vector<TestSheet>& sheets)
{
    // BOUNDSHEET: offset (4), state, kind, short name
    auto boundSheet = [](std::uint32_t offset, std::u16string_view name, std::uint8_t type = 0) {
        return Record(0x0085, Join({U32(offset), Bytes{0, type}, XlsString(name, true, 1)}));
    };
    // Sheet offsets count from the start of the stream, so the full size of the globals is needed
    // before the first one is written. A placeholder offset of 0 does not change a record's
    // length. One sheet named "A" and no global records give 20 + 4 + 14, so that sheet starts at
    // 38.
    std::size_t globalsSize = Bof(0x0005).size() + Eof().size();
    for (const Bytes& record : globalRecords)
        globalsSize += record.size();
    for (const TestSheet& sheet : sheets)
        globalsSize += boundSheet(0, sheet.name).size();

    Bytes globals = Bof(0x0005);
    Bytes substreams;
    for (const Bytes& record : globalRecords)
        globals.insert(globals.end(), record.begin(), record.end());
    for (const TestSheet& sheet : sheets) {
        // Must run before this sheet's body is appended, while substreams.size() is still its
        // starting position.
        const Bytes bound =
            boundSheet(static_cast<std::uint32_t>(globalsSize + substreams.size()), sheet.name, sheet.type);
        globals.insert(globals.end(), bound.begin(), bound.end());
        Bytes body = Bof(sheet.type == 2 ? 0x0020 : 0x0010);
        for (const Bytes& record : sheet.records)
            body.insert(body.end(), record.begin(), record.end());
        const Bytes end = Eof();
        body.insert(body.end(), end.begin(), end.end());
        substreams.insert(substreams.end(), body.begin(), body.end());
    }
    const Bytes end = Eof();
    globals.insert(globals.end(), end.begin(), end.end());
    globals.insert(globals.end(), substreams.begin(), substreams.end());
    return globals;
}

Bytes CompoundFile(const std::vector<std::pair<std::string, Bytes>>& streams)
{
    std::vector<cfb::testing::StreamSpec> specs;
    for (const auto& [name, data] : streams)
        specs.push_back({name, data});
    return cfb::testing::WriteCompoundFile(specs).bytes;
}

// Works on its own copy and changes only the offsets; the sheets stay where they are. Moving by -4
// turns 38 into 34.
Bytes WithSheetOffsetsMoved(Bytes stream, std::int32_t by)
{
    // Steps from header to header. The 8-byte bound keeps the four offset bytes readable and ends
    // the walk at a shorter tail, such as the closing 4-byte record.
    for (std::size_t at = 0; at + 8 <= stream.size();) {
        const std::size_t length = std::size_t{stream[at + 2]} | (std::size_t{stream[at + 3]} << 8);
        if (stream[at] == 0x85 && stream[at + 1] == 0x00) {
            std::uint32_t offset = 0;
            for (int i = 3; i >= 0; --i)
                offset = (offset << 8) | stream[at + 4 + static_cast<std::size_t>(i)];
            const Bytes moved = U32(static_cast<std::uint32_t>(static_cast<std::int64_t>(offset) + by));
            std::copy(moved.begin(), moved.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 4));
        }
        at += 4 + length;
    }
    return stream;
}

}  // namespace somvara::testing
