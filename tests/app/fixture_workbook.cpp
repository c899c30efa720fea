#include "fixture_workbook.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace somvara::testing {

namespace {

constexpr int kFirstLineRow = 5;  // sheet row 6, counted from 0

void WriteLines(lxw_worksheet* sheet, const std::vector<SheetLine>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(kFirstLineRow + static_cast<int>(i));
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

SheetLine PaymentLine(const std::string& name, const std::string& identifier, double amount,
                      const std::string& code)
{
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
    return workbook_close(book) == LXW_NO_ERROR;
}

bool WriteWorkbookWithErrorCell(const std::string& path, const std::vector<SheetLine>& paymentLines,
                                int row, int column)
{
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "GPM312 L");
    WriteLines(sheet, paymentLines);
    worksheet_write_formula_str(sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                                "=NA()", nullptr, "#N/A");
    workbook_add_worksheet(book, "GPM312 U");
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;

    // the writer stores the cached result as a text; a spreadsheet stores it as an error value
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    if (!archive)
        return false;
    const char* part = "xl/worksheets/sheet1.xml";
    zip_stat_t stat;
    zip_file_t* file = zip_stat(archive, part, 0, &stat) == 0 ? zip_fopen(archive, part, 0) : nullptr;
    std::string xml(file ? stat.size : 0, '\0');
    const bool read = file && zip_fread(file, xml.data(), xml.size()) == static_cast<zip_int64_t>(xml.size());
    if (file)
        zip_fclose(file);
    const auto at = xml.find("t=\"str\"");
    if (!read || at == std::string::npos) {
        zip_discard(archive);
        return false;
    }
    xml.replace(at, 7, "t=\"e\"");
    // the archive owns the copy and frees it once written
    void* copy = std::malloc(xml.size());
    std::memcpy(copy, xml.data(), xml.size());
    zip_source_t* source = zip_source_buffer(archive, copy, xml.size(), 1);
    if (!source || zip_file_add(archive, part, source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

}  // namespace somvara::testing
