#include "workbook/xlsx/sorted_sheet.h"

#include <algorithm>

#include "workbook/read_error.h"

namespace somvara {

void XlsxSortedSheet::AddRow(int row, const std::vector<XlsxCell>& cells, std::string_view text)
{
    if ((entries_.size() + cells.size()) * sizeof(Entry) + text_.size() + text.size() > maxBytes_)
        throw ReadError(ReadErrorKind::TooLarge,
                        "the cells of the sheet are not stored in order, and too many to put in order");
    std::uint32_t lastColumn = 0;
    for (const XlsxCell& cell : cells) {
        // a row met below a later one, or a cell left of one already read, is written late
        const bool late = row < highestRow_ || cell.column <= lastColumn;
        if (late && (firstLate_ == 0 || row < firstLate_))
            firstLate_ = row;
        lastColumn = cell.column;
        entries_.push_back(Entry{text_.size() + cell.offset, static_cast<std::uint32_t>(row), cell.style, cell.length,
                                 static_cast<std::uint16_t>(cell.column), cell.kind});
    }
    text_.append(text);
    highestRow_ = std::max(highestRow_, row);
}

void XlsxSortedSheet::Sort()
{
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.column != b.column)
            return a.column < b.column;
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
    const auto wanted = static_cast<std::uint32_t>(std::max(row, 1));
    auto at = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                               [](const Entry& entry, std::uint32_t r) { return entry.row < r; });
    if (at == entries_.end())
        return 0;
    const std::uint32_t found = at->row;
    for (; at != entries_.end() && at->row == found; ++at) {
        cells.push_back(XlsxCell{at->column, at->style, static_cast<std::uint32_t>(text.size()), at->length, at->kind});
        text.append(text_, at->offset, at->length);
    }
    return static_cast<int>(found);
}

}  // namespace somvara
