#pragma once

#include <filesystem>

#include <xlsxwriter.h>

namespace somvara {

// A workbook laid out as the GPM312 template: sheets "GPM312 L" and "GPM312 U",
// a title and column headers in rows 1 to 5, data lines from row 6.
class TemplateBook {
public:
    explicit TemplateBook(const std::filesystem::path& path);
    ~TemplateBook();
    TemplateBook(const TemplateBook&) = delete;
    TemplateBook& operator=(const TemplateBook&) = delete;

    lxw_worksheet* sheetL() const { return sheetL_; }
    lxw_worksheet* sheetU() const { return sheetU_; }

    // Data cells, rows and columns counted from 1 as the sheet shows them.
    void Text(lxw_worksheet* sheet, int row, int column, const char* text);
    void Amount(lxw_worksheet* sheet, int row, int column, double amount);
    // A number in the general format, as a code or identifier typed without the text format.
    void Number(lxw_worksheet* sheet, int row, int column, double number);

    // Writes the file; throws std::runtime_error naming the path when it cannot.
    void Close();

private:
    void LayOut(lxw_worksheet* sheet, bool annexU);

    std::filesystem::path path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheetL_ = nullptr;
    lxw_worksheet* sheetU_ = nullptr;
    lxw_format* title_ = nullptr;
    lxw_format* note_ = nullptr;
    lxw_format* group_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* number_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* amount_ = nullptr;
    lxw_format* general_ = nullptr;
};

}  // namespace somvara
