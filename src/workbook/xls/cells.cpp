/*
 * Walks the records of one worksheet in an .xls stream and turns cell records into XlsCell values.
 * Next pulls cells until the sheet's closing EOF record, while ReadRecordAt decodes a single
 * record at a given offset; both go through Decode, which returns one cell directly or queues
 * several. The record reader is shared state: decoding moves it forward, and ReadRecordAt
 * repositions it and empties the queue, so a walk under way loses its place. Shared string
 * indexes, error codes and XF numbers are passed on unresolved.
 */
#include "workbook/xls/cells.h"

#include <bit>

#include "workbook/xls/container.h"

namespace somvara {
namespace {

constexpr std::uint16_t kFormula = 0x0006;
// ids of older BIFF versions, still written into BIFF8 streams by some exporters
constexpr std::uint16_t kFormulaBiff3 = 0x0206;
constexpr std::uint16_t kFormulaBiff4 = 0x0406;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRichLabel = 0x00D6;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kSharedFormula = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;

constexpr std::uint16_t kLastColumn = 255;  // IV

// Takes the column separately because one MULRK record yields cells for several columns. Row and
// column stay zero-based, as stored.
XlsCell CellAt(std::span<const std::uint8_t> body, std::uint16_t column)
{
    if (column > kLastColumn)
        throw XlsCorrupt("a cell lies beyond the last column IV");
    XlsCell cell;
    cell.row = ReadU16(body, 0);
    cell.column = column;
    return cell;
}

XlsCell CellHeader(std::span<const std::uint8_t> body)
{
    XlsCell cell = CellAt(body, ReadU16(body, 2));
    cell.xf = ReadU16(body, 4);
    return cell;
}

// Unpacks a number squeezed into 32 bits. Bit 1 marks a 30-bit integer, otherwise the upper 30
// bits are the top of a double; bit 0 asks for division by 100. For example, 0x134B has both bits
// set: 0x134B >> 2 is 1234, giving 12.34. The cast to a signed type before the shift keeps
// negative integers negative.
double RkValue(std::uint32_t rk)
{
    double value;
    if (rk & 0x02)
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    else
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x01) ? value / 100 : value;
}

}  // namespace

// Lists the same types that Decode turns into cells, so the two must change together. STRING is
// left out because it belongs to the formula before it.
bool IsXlsCellRecord(std::uint16_t type)
{
    switch (type) {
    case kNumber:
    case kRk:
    case kMulRk:
    case kLabelSst:
    case kLabel:
    case kRichLabel:
    case kBoolErr:
    case kFormula:
    case kFormulaBiff3:
    case kFormulaBiff4: return true;
    default: return false;
    }
}

XlsCellScanner::XlsCellScanner(XlsRecordReader& records, std::uint64_t sheetOffset) : records_(records)
{
    // The sheet's own BOF is consumed here, so Decode meets only the BOF records nested inside the
    // sheet.
    records_.Seek(sheetOffset);
    if (!records_.Next() || records_.Type() != biff::kBof)
        throw XlsCorrupt("the sheet does not start where the workbook says");
}

std::optional<XlsCell> XlsCellScanner::Next()
{
    // An empty result from Decode can mean a skipped record, freshly queued cells or the end of
    // the sheet, so the loop looks at the queue and done_ again. Testing done_ before decoding
    // keeps the reader from running past the sheet's EOF.
    while (queuedAt_ == queued_.size()) {
        queued_.clear();
        queuedAt_ = 0;
        if (done_)
            return std::nullopt;
        if (auto cell = Decode())
            return cell;
    }
    return std::move(queued_[queuedAt_++]);
}

void XlsCellScanner::ReadRecordAt(std::uint64_t recordOffset, std::vector<XlsCell>& out)
{
    records_.Seek(recordOffset);
    // The record lies directly in the sheet; a depth above 1 left by an earlier walk would make
    // Decode skip it.
    depth_ = 1;
    done_ = false;
    queued_.clear();
    queuedAt_ = 0;
    if (auto cell = Decode())
        out.push_back(std::move(*cell));
    // A MULRK record leaves its cells in the queue, in column order. They are cleared afterwards
    // so that Next does not hand them out again.
    for (XlsCell& cell : queued_)
        out.push_back(std::move(cell));
    queued_.clear();
}

std::optional<XlsCell> XlsCellScanner::Decode()
{
    if (!records_.Next())
        throw XlsCorrupt("the workbook stream ends inside the sheet");
    const auto type = records_.Type();
    // An embedded chart has its own BOF and EOF. Counting the depth keeps the chart's EOF from
    // ending the sheet (1 to 2, back to 1, then 0 at the sheet's EOF) and its records from being
    // taken for cells.
    if (type == biff::kBof) {
        ++depth_;
        return std::nullopt;
    }
    if (type == biff::kEof) {
        done_ = --depth_ == 0;
        return std::nullopt;
    }
    if (depth_ > 1)
        return std::nullopt;

    const auto body = records_.Body();
    switch (type) {
    case kNumber: {
        XlsCell cell = CellHeader(body);
        cell.kind = XlsCell::Kind::Number;
        cell.number = ReadDouble(body, 6);
        return cell;
    }
    case kRk: {
        XlsCell cell = CellHeader(body);
        cell.kind = XlsCell::Kind::Number;
        cell.number = RkValue(ReadU32(body, 6));
        return cell;
    }
    case kMulRk: {
        // row, first column, then (xf, rk) pairs, then the last column
        if (body.size() < 6 || (body.size() - 6) % 6 != 0)
            throw XlsCorrupt("a MULRK record has a broken length");
        // A body of 18 bytes holds (18 - 6) / 6 = 2 values, so a first column of 3 requires a last
        // column of 4.
        const std::size_t count = (body.size() - 6) / 6;
        const std::uint16_t first = ReadU16(body, 2);
        const std::uint16_t last = ReadU16(body, body.size() - 2);
        if (count == 0 || first + count - 1 != last)
            throw XlsCorrupt("a MULRK record's columns do not match its values");
        for (std::size_t i = 0; i < count; ++i) {
            XlsCell cell = CellAt(body, static_cast<std::uint16_t>(first + i));
            cell.xf = ReadU16(body, 4 + 6 * i);
            cell.kind = XlsCell::Kind::Number;
            cell.number = RkValue(ReadU32(body, 6 + 6 * i));
            queued_.push_back(std::move(cell));
        }
        return std::nullopt;
    }
    case kLabelSst: {
        XlsCell cell = CellHeader(body);
        cell.kind = XlsCell::Kind::SharedText;
        cell.sharedString = ReadU32(body, 6);
        return cell;
    }
    case kLabel:
    case kRichLabel: {
        XlsCell cell = CellHeader(body);
        cell.kind = XlsCell::Kind::Text;
        // an empty text written without its option byte
        if (body.size() == 8 && ReadU16(body, 6) == 0)
            return cell;
        // The text starts after the row, column and XF, 6 bytes in, and may run on into CONTINUE
        // records.
        XlsContinuedReader reader(records_, 6);
        cell.text = ReadXlsString(reader, 2);
        return cell;
    }
    case kBoolErr: {
        XlsCell cell = CellHeader(body);
        if (body.size() < 8)
            throw XlsCorrupt("a BOOLERR record is shorter than its contents");
        // Byte 7 tells how to read byte 6: non-zero means an error code, zero a boolean.
        cell.code = body[6];
        cell.kind = body[7] ? XlsCell::Kind::Error : XlsCell::Kind::Bool;
        return cell;
    }
    case kFormula:
    case kFormulaBiff3:
    case kFormulaBiff4: {
        XlsCell cell = CellHeader(body);
        // only the cached result is read: row, column, XF and 8 bytes, then at least the option flags
        if (body.size() < (type == kFormula ? 20u : 16u))
            throw XlsCorrupt("a FORMULA record is shorter than its contents");
        // a cached result that is not a number is marked by 0xFFFF in its last two bytes
        if (ReadU16(body, 12) != 0xFFFF) {
            cell.kind = XlsCell::Kind::Number;
            cell.number = ReadDouble(body, 6);
            return cell;
        }
        // Byte 6 selects the kind, and byte 8 holds the boolean or error code. A double whose top
        // 16 bits are 0xFFFF is a NaN, so no ordinary number ends up here.
        switch (body[6]) {
        case 0:
            cell.kind = XlsCell::Kind::Text;
            ReadFormulaText(cell);
            break;
        case 1:
            cell.kind = XlsCell::Kind::Bool;
            cell.code = body[8];
            break;
        case 2:
            cell.kind = XlsCell::Kind::Error;
            cell.code = body[8];
            break;
        // An empty text result has no STRING record after it; looking for one would throw.
        case 3: cell.kind = XlsCell::Kind::Empty; break;
        default: throw XlsCorrupt("a formula has a cached result of unknown kind");
        }
        return cell;
    }
    default: return std::nullopt;
    }
}

void XlsCellScanner::ReadFormulaText(XlsCell& cell)
{
    // the text comes in the STRING record after the formula and its shared parts
    while (records_.Next()) {
        const auto type = records_.Type();
        if (type == kSharedFormula || type == kArray || type == kTable)
            continue;
        // Any other record means the text is absent. It has already been consumed, so the scan
        // cannot go on and the function throws.
        if (type != kString)
            break;
        XlsContinuedReader reader(records_, 0);
        cell.text = ReadXlsString(reader, 2);
        return;
    }
    throw XlsCorrupt("a formula's text result is missing");
}

}  // namespace somvara
