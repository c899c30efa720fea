#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "workbook/workbook.h"

namespace somvara {

// Sheet number to sheet name: 1 "GPM312 L", 2 "GPM312 U".
std::string SheetNames(int sheetNumber);

// Holder of the spreadsheet "application": here a native reader of one open workbook.
class ExcelApp {
public:
    explicit ExcelApp(NumberFormat format) : format_(format) {}

    void CreateApplication();
    void OpenWorkbook(const std::filesystem::path& path);
    // Takes an already opened workbook instead of a file (tests serve cells from memory).
    void UseWorkbook(std::unique_ptr<Workbook> workbook);
    // Opens another, independent reader of the open workbook, so that a second sheet can be
    // read at the same time on another thread; empty when the workbook cannot be reopened.
    // Once the token's stop is requested, opening and reading throw ReadCancelled.
    using ReaderOpener = std::function<std::unique_ptr<Workbook>(std::stop_token)>;
    // Opens the workbook with `open`, which can be called again for further readers.
    void UseWorkbookOpener(ReaderOpener open);

    ReaderOpener AnotherReader() const { return reopen_; }
    void SelectSheet(int sheetNumber);
    std::string CellText(int row, int column);
    // Closes the workbook without saving; throws when no application was created.
    void QuitApplication();

private:
    Workbook& OpenedWorkbook();

    NumberFormat format_;
    bool created_ = false;
    std::unique_ptr<Workbook> workbook_;
    ReaderOpener reopen_;
};

}  // namespace somvara
