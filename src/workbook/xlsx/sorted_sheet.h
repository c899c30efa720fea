#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/sheet.h"

namespace somvara {

// The stored cells of a sheet whose rows or cells are not written in order, put in
// row-then-column order in memory. Of a cell written twice the last value counts.
class XlsxSortedSheet {
public:
    // Gathering stops with an Error once the cells take more than `maxBytes`.
    explicit XlsxSortedSheet(std::uint64_t maxBytes) : maxBytes_(maxBytes) {}

    // Adds the cells of one row element (or of a run of elements of one row), in the
    // order the part holds them; `text` holds their raw values.
    void AddRow(int row, const std::vector<XlsxCell>& cells, std::string_view text);
    // Puts the cells in order once all are added.
    void Sort();

    // Loads the first row at or after `row` holding cells into `cells` and `text`, laid
    // out as XlsxSheetRows holds a row; gives its number, or 0 when none follows.
    int LoadRowFrom(int row, std::vector<XlsxCell>& cells, std::string& text) const;

    // The first row that holds a cell written after a later row or a later cell of its
    // own row: rows before it read the same in the order written; 0 when there is none.
    int FirstRowWrittenLate() const { return firstLate_; }

private:
    struct Entry {
        std::uint64_t offset;  // of the raw value in text_; grows in the order written
        std::uint32_t row;
        std::uint32_t style;
        std::uint32_t length;
        std::uint16_t column;
        XlsxCellKind kind;
    };
    static_assert(kMaxSheetColumns <= UINT16_MAX);

    std::uint64_t maxBytes_;
    std::vector<Entry> entries_;
    std::string text_;
    int highestRow_ = 0;
    std::uint32_t highestColumn_ = 0;  // the rightmost cell read in highestRow_
    int firstLate_ = 0;
};

}  // namespace somvara
