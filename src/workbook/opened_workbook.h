#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "workbook/bounded_texts.h"
#include "workbook/workbook.h"

namespace somvara {

// Sheet number to sheet name: 1 "GPM312 L", 2 "GPM312 U".
std::string SheetNames(int sheetNumber);

// A workbook open for reading a declaration: its sheets are chosen by number and its cells
// read as text. Opening it is the constructor's work; it is closed, unsaved, when it goes.
class OpenedWorkbook {
public:
    // Opens another, independent reader of the same workbook, so that a second sheet can be
    // read at the same time on another thread. Once the token's stop is requested, opening
    // and reading throw ReadCancelled.
    using ReaderOpener = std::function<std::unique_ptr<Workbook>(std::stop_token)>;

    // Opens the file. Throws ReadError saying what the file is when it is no readable workbook.
    OpenedWorkbook(const std::filesystem::path& path, NumberFormat format);
    // Serves a workbook already opened (tests serve cells from memory); it has no other reader.
    // The rows read from it spend `budget`, shared with the other readers of the same file;
    // without one they are not bounded.
    explicit OpenedWorkbook(std::unique_ptr<Workbook> workbook, std::shared_ptr<DeclarationBudget> budget = {});
    // Opens the workbook with `open`, which can be called again for further readers.
    explicit OpenedWorkbook(ReaderOpener open, std::shared_ptr<DeclarationBudget> budget = {});

    // Empty when the workbook cannot be opened again, or its sheets are best read through
    // this one reader in turn.
    ReaderOpener AnotherReader() const { return reopen_; }
    // What the rows read from the file may take; none when they are not bounded.
    const std::shared_ptr<DeclarationBudget>& Budget() const { return budget_; }
    // Throws SheetNotFound when the workbook has no sheet of that number's name.
    void SelectSheet(int sheetNumber);
    std::string CellText(int row, int column);
    // The texts of a line of cells at once, as Workbook::LineTexts gives them.
    void LineTexts(int row, int firstColumn, std::span<std::string> texts);
    // The workbook's sheets, in its own order.
    std::vector<std::string> Sheets() const { return workbook_->SheetNames(); }

private:
    std::unique_ptr<Workbook> workbook_;
    ReaderOpener reopen_;
    std::shared_ptr<DeclarationBudget> budget_;
};

}  // namespace somvara
