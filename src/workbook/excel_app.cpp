#include "workbook/excel_app.h"

#include <utility>

namespace somvara {

std::string SheetNames(int sheetNumber)
{
    switch (sheetNumber) {
    case 1: return "GPM312 L";
    case 2: return "GPM312 U";
    default: throw Error("no sheet has the number " + std::to_string(sheetNumber));
    }
}

void ExcelApp::CreateApplication()
{
    workbook_.reset();
    reopen_ = nullptr;
    created_ = true;
}

void ExcelApp::OpenWorkbook(const std::filesystem::path& path)
{
    if (!created_)
        throw Error("no spreadsheet application was created", ErrorPlace{path.string(), {}, {}});
    reopen_ = nullptr;
    workbook_ = OpenWorkbookFile(path, format_);
    reopen_ = [path, format = format_](std::stop_token stop) {
        return OpenWorkbookFile(path, format, std::move(stop));
    };
}

void ExcelApp::UseWorkbook(std::unique_ptr<Workbook> workbook)
{
    if (!created_)
        throw Error("no spreadsheet application was created");
    workbook_ = std::move(workbook);
    reopen_ = nullptr;
}

void ExcelApp::UseWorkbookOpener(ReaderOpener open)
{
    if (!created_)
        throw Error("no spreadsheet application was created");
    reopen_ = nullptr;
    workbook_ = open(std::stop_token{});
    reopen_ = std::move(open);
}

Workbook& ExcelApp::OpenedWorkbook()
{
    if (!workbook_)
        throw Error("no workbook is open");
    return *workbook_;
}

void ExcelApp::SelectSheet(int sheetNumber) { OpenedWorkbook().SelectSheet(SheetNames(sheetNumber)); }

std::string ExcelApp::CellText(int row, int column) { return OpenedWorkbook().CellText(row, column); }

void ExcelApp::QuitApplication()
{
    if (!created_)
        throw Error("no spreadsheet application was created");
    workbook_.reset();
    reopen_ = nullptr;
}

}  // namespace somvara
