#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "workbook/workbook.h"

namespace somvara {

// Sheet number to sheet name: 1 "GPM312 L", 2 "GPM312 U".
std::string SheetNames(int sheetNumber);

// Holder of the spreadsheet "application": here a native reader of one open workbook.
class ExcelApp {
public:
    explicit ExcelApp(NumberFormat format = ProcessNumberFormat()) : format_(format) {}

    void CreateApplication();
    void OpenWorkbook(const std::filesystem::path& path);
    // Takes an already opened workbook instead of a file (tests serve cells from memory).
    void UseWorkbook(std::unique_ptr<Workbook> workbook);
    void SelectSheet(int sheetNumber);
    std::string CellText(int row, int column);
    // Closes the workbook without saving; throws when no application was created.
    void QuitApplication();

private:
    Workbook& OpenedWorkbook();

    NumberFormat format_;
    bool created_ = false;
    std::unique_ptr<Workbook> workbook_;
};

}  // namespace somvara
