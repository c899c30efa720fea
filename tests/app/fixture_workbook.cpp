/*
 * Writes small .xlsx workbooks for the window's tests with libxlsxwriter. WriteLines turns lines
 * with columns counted from 1 into the writer's positions counted from 0, and both workbook
 * functions fill their sheets through it.
 */
#include "fixture_workbook.h"

#include <xlsxwriter.h>

#include <string>

#include "support/xlsx_package.h"
#include "workbook/sheet_lines.h"

namespace somvara::testing {

namespace {

// Line i goes to sheet row kFirstLineRow + i, so with lines starting at row 6 the first gets the
// writer's row 5. Columns a line does not name stay unwritten.
void WriteLines(lxw_worksheet* sheet, const std::vector<SheetLine>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // the writer counts rows from 0
        const auto row = static_cast<lxw_row_t>(kFirstLineRow - 1 + static_cast<int>(i));
        for (const auto& [column, value] : lines[i]) {
            const auto col = static_cast<lxw_col_t>(column - 1);
            if (const auto* text = std::get_if<std::string>(&value))
                worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
            else
                worksheet_write_number(sheet, row, col, std::get<double>(value), nullptr);
        }
    }
}

}  // namespace

SheetLine PaymentLine(const std::string& name, const std::string& identifier, double amount, const std::string& code)
{
    // Column 17 gets a fifth of the amount: 1200.5 gives 240.1.
    return {{2, name}, {3, identifier}, {8, amount}, {9, code}, {17, amount / 5}};
}

bool WriteWorkbook(const std::string& path, const std::vector<SheetLine>& paymentLines,
                   const std::vector<SheetLine>& annexULines)
{
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    WriteLines(workbook_add_worksheet(book, "GPM312 L"), paymentLines);
    WriteLines(workbook_add_worksheet(book, "GPM312 U"), annexULines);
    // Closing is what writes the file, so failures to write show up only here.
    return workbook_close(book) == LXW_NO_ERROR;
}

bool WriteWorkbookWithErrorCell(const std::string& path, const std::vector<SheetLine>& paymentLines, int row,
                                int column)
{
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    // Added first, so it becomes the sheet1.xml that is patched at the end.
    lxw_worksheet* sheet = workbook_add_worksheet(book, "GPM312 L");
    WriteLines(sheet, paymentLines);
    // Written after the lines, so it replaces a value they have put in the same cell.
    worksheet_write_formula_str(sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1), "=NA()",
                                nullptr, "#N/A");
    workbook_add_worksheet(book, "GPM312 U");
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;

    // the writer stores the cached result as a text; a spreadsheet stores it as an error value
    return test::PatchPart(path, "xl/worksheets/sheet1.xml", "t=\"str\"", "t=\"e\"");
}

}  // namespace somvara::testing
