/*
 * Finds the cell records of single rows in a sheet that is not stored in row order, so that a row
 * can be read without scanning the sheet again. A first walk looks for a step back in the row
 * numbers, and only when there is one does a second walk collect an entry per cell record. Row and
 * offset are packed into one number and sorted, which puts the records of a row side by side for
 * binary search.
 */
#include "workbook/xls/row_index.h"

#include <algorithm>

#include "workbook/xls/cells.h"
#include "workbook/xls/container.h"

namespace somvara {
namespace {

// Leaves 16 bits for the row: row 2 at offset 0x1000 is stored as 0x0002000000001000.
constexpr int kOffsetBits = 48;

// Calls `cell(row, offset)` for each cell record of the sheet, in stream order,
// until it returns false; records of embedded charts are passed over.
template <typename OnCell>
void WalkCellRecords(XlsRecordReader& records, std::uint64_t sheetOffset, OnCell cell)
{
    records.Seek(sheetOffset);
    if (!records.Next() || records.Type() != biff::kBof)
        throw XlsCorrupt("the sheet does not start where the workbook says");
    // The sheet's own BOF counts as 1. An embedded chart brings its own BOF and EOF, so the walk
    // ends at the EOF that belongs to the sheet.
    for (int depth = 1; depth > 0;) {
        if (!records.Next())
            throw XlsCorrupt("the workbook stream ends inside the sheet");
        const auto type = records.Type();
        if (type == biff::kBof)
            ++depth;
        else if (type == biff::kEof)
            --depth;
        else if (depth == 1 && IsXlsCellRecord(type) && !cell(ReadU16(records.Body(), 0), records.Offset()))
            return;
    }
}

}  // namespace

std::optional<XlsRowIndex> XlsRowIndex::ForUnorderedSheet(XlsRecordReader& records, std::uint64_t sheetOffset)
{
    bool ordered = true;
    try {
        int highest = -1;
        WalkCellRecords(records, sheetOffset, [&](std::uint16_t row, std::uint64_t) {
            ordered = row >= highest;
            highest = row;
            return ordered;  // the first step back is enough
        });
    } catch (const XlsCorrupt&) {
        return std::nullopt;
    }
    if (ordered)
        return std::nullopt;

    XlsRowIndex index;
    WalkCellRecords(records, sheetOffset, [&](std::uint16_t row, std::uint64_t offset) {
        index.entries_.push_back((std::uint64_t{row} << kOffsetBits) | offset);
        return true;
    });
    // Sorts by row, then by offset, so the records of a row keep their stream order.
    std::sort(index.entries_.begin(), index.entries_.end());
    return index;
}

std::vector<std::uint64_t> XlsRowIndex::RecordsOf(int row) const
{
    const std::uint64_t key = static_cast<std::uint64_t>(row);
    std::vector<std::uint64_t> offsets;
    // A row with offset 0 sorts before all real entries of that row, so the search lands on its
    // first one.
    for (auto at = std::lower_bound(entries_.begin(), entries_.end(), key << kOffsetBits);
         at != entries_.end() && *at >> kOffsetBits == key; ++at)
        offsets.push_back(*at & ((std::uint64_t{1} << kOffsetBits) - 1));
    return offsets;
}

int XlsRowIndex::RowAfter(int row) const
{
    const std::uint64_t key = static_cast<std::uint64_t>(row + 1) << kOffsetBits;
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), key);
    return at == entries_.end() ? -1 : static_cast<int>(*at >> kOffsetBits);
}

}  // namespace somvara
