/*
 * Gives access to a workbook by sheet number and passes cell reads on to the Workbook it owns. The
 * constructors differ in what they keep beside it: a way to open a further reader and a budget for
 * the rows.
 */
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
    // Stays empty for a workbook that gives no opener and reads its sheets in one pass, which
    // tells callers to use this reader in turn.
    if (!reopen_ && !workbook_->ReadsSheetsInOnePass())
        reopen_ = [path, format](std::stop_token stop) { return OpenWorkbookFile(path, format, std::move(stop)); };
    // opened, so the file is there; a size that cannot be read leaves the rows unbounded
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (!error)
        budget_ = std::make_shared<DeclarationBudget>(path.string(), bytes);
}

OpenedWorkbook::OpenedWorkbook(std::unique_ptr<Workbook> workbook, std::shared_ptr<DeclarationBudget> budget)
    : workbook_(std::move(workbook)), budget_(std::move(budget))
{
}

// workbook_ is declared before reopen_, so `open` is called before it is moved away.
OpenedWorkbook::OpenedWorkbook(ReaderOpener open, std::shared_ptr<DeclarationBudget> budget)
    : workbook_(open(std::stop_token{})), reopen_(std::move(open)), budget_(std::move(budget))
{
}

void OpenedWorkbook::SelectSheet(int sheetNumber) { workbook_->SelectSheet(SheetNames(sheetNumber)); }

std::string OpenedWorkbook::CellText(int row, int column) { return workbook_->CellText(row, column); }

void OpenedWorkbook::LineTexts(int row, int firstColumn, std::span<std::string> texts)
{
    workbook_->LineTexts(row, firstColumn, texts);
}

}  // namespace somvara
