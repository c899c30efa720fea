#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "workbook/xls/records.h"

namespace somvara {

// Where the cell records of each row lie, for a sheet whose cells are not stored
// row by row (some writers store them column by column). One entry per cell
// record, so it never needs more memory than the sheet's part of the stream.
class XlsRowIndex {
public:
    // Walks the record headers of the sheet from its BOF. Nothing when the cells
    // come in row order, or when the walk meets damage: reading row by row then
    // reports the damage where it lies.
    static std::optional<XlsRowIndex> ForUnorderedSheet(XlsRecordReader& records, std::uint64_t sheetOffset);

    // Offsets of the records holding cells of `row` (from 0), in stream order.
    std::vector<std::uint64_t> RecordsOf(int row) const;
    // The first row after `row` that has cell records, or -1.
    int RowAfter(int row) const;

private:
    std::vector<std::uint64_t> entries_;  // row in the top 16 bits, record offset below, sorted
};

}  // namespace somvara
