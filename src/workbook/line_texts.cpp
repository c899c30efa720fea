/*
 * Fills a line's texts cell by cell through CellText, and passes a failure on after emptying the
 * texts that were not read.
 */
#include "workbook/line_texts.h"

#include "workbook/workbook.h"

namespace somvara {

void ClearTextsFrom(std::span<std::string> texts, std::size_t from)
{
    for (std::size_t i = from; i < texts.size(); ++i)
        texts[i].clear();
}

void Workbook::LineTexts(int row, int firstColumn, std::span<std::string> texts)
{
    // Declared outside the try so that the handler knows which cell failed.
    std::size_t i = 0;
    try {
        for (; i < texts.size(); ++i)
            texts[i] = CellText(row, firstColumn + static_cast<int>(i));
    } catch (...) {
        ClearTextsFrom(texts, i);
        throw;
    }
}

}  // namespace somvara
