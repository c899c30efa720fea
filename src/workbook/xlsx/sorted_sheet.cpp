/*
 * Gathers the cells of a sheet in the order written, then serves them row by row in sheet order.
 * AddRow copies a row's text into one pool and notes the lowest row written late; Sort reorders
 * only the entries, so their offsets into the pool stay valid. LoadRowFrom searches by halving and
 * therefore needs Sort to have run after the last AddRow.
 */
#include "workbook/xlsx/sorted_sheet.h"

#include <algorithm>

#include "workbook/read_error.h"

namespace somvara {

void XlsxSortedSheet::AddRow(int row, const std::vector<XlsxCell>& cells, std::string_view text)
{
    // Checked before anything is added, so a refused row leaves the entries and text as they were.
    if ((entries_.size() + cells.size()) * sizeof(Entry) + text_.size() + text.size() > maxBytes_)
        throw ReadError(ReadErrorKind::TooLarge,
                        "the cells of the sheet are not stored in order, and too many to put in order");
    for (const XlsxCell& cell : cells) {
        // a cell may name another row than the element it is written in
        const auto cellRow = static_cast<int>(cell.row);
        // a row met below a later one, or a cell left of one already read, is written late
        const bool late = cellRow < highestRow_ || (cellRow == highestRow_ && cell.column <= highestColumn_);
        if (late && (firstLate_ == 0 || cellRow < firstLate_))
            firstLate_ = cellRow;
        // Columns compare only within the highest row: after C4, A5 is in order, but A5 after B5
        // makes row 5 late.
        if (cellRow > highestRow_)
            highestColumn_ = 0;
        highestRow_ = std::max(highestRow_, cellRow);
        if (cellRow == highestRow_)
            highestColumn_ = std::max(highestColumn_, cell.column);
        // Offsets count from the row's own text, so they are shifted by the pool's size before
        // that text is appended.
        entries_.push_back(Entry{text_.size() + cell.offset, cell.row, cell.style, cell.length,
                                 static_cast<std::uint16_t>(cell.column), cell.kind});
    }
    text_.append(text);
    // A row without values counts too: after an empty row 7, a cell in row 5 is late.
    if (row > highestRow_) {
        highestRow_ = row;
        highestColumn_ = 0;
    }
}

void XlsxSortedSheet::Sort()
{
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.column != b.column)
            return a.column < b.column;
        // The offset grows as cells are written, so duplicates end up oldest first and the loop
        // below can keep the last of each run.
        return a.offset < b.offset;
    });
    // of the cells of one place, the one written last stays
    auto kept = entries_.begin();
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
        const auto next = at + 1;
        if (next != entries_.end() && next->row == at->row && next->column == at->column)
            continue;
        *kept++ = *at;
    }
    entries_.erase(kept, entries_.end());
    entries_.shrink_to_fit();
}

int XlsxSortedSheet::LoadRowFrom(int row, std::vector<XlsxCell>& cells, std::string& text) const
{
    cells.clear();
    text.clear();
    // Rows are compared unsigned; without the lower bound of 1 a negative row would become a huge
    // one and find nothing.
    const auto wanted = static_cast<std::uint32_t>(std::max(row, 1));
    auto at = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                               [](const Entry& entry, std::uint32_t r) { return entry.row < r; });
    if (at == entries_.end())
        return 0;
    const std::uint32_t found = at->row;
    for (; at != entries_.end() && at->row == found; ++at) {
        // The offset is the text's size before the append: values of 3 and 2 bytes start at 0 and
        // 3.
        cells.push_back(
            XlsxCell{at->column, at->style, static_cast<std::uint32_t>(text.size()), at->length, at->kind, found});
        text.append(text_, at->offset, at->length);
    }
    return static_cast<int>(found);
}

}  // namespace somvara
