#include "workbook/opened_workbook.h"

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

OpenedWorkbook::OpenedWorkbook(const std::filesystem::path& path, NumberFormat format)
    : workbook_(OpenWorkbookFile(path, format)), reopen_(workbook_->SharedOpener())
{
    if (!reopen_)
        reopen_ = [path, format](std::stop_token stop) { return OpenWorkbookFile(path, format, std::move(stop)); };
}

OpenedWorkbook::OpenedWorkbook(std::unique_ptr<Workbook> workbook) : workbook_(std::move(workbook)) {}

OpenedWorkbook::OpenedWorkbook(ReaderOpener open) : workbook_(open(std::stop_token{})), reopen_(std::move(open)) {}

void OpenedWorkbook::SelectSheet(int sheetNumber) { workbook_->SelectSheet(SheetNames(sheetNumber)); }

std::string OpenedWorkbook::CellText(int row, int column) { return workbook_->CellText(row, column); }

}  // namespace somvara
