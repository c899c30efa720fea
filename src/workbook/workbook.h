#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/number_format.h"
#include "workbook/read_error.h"

namespace somvara {

// A workbook has no sheet of the asked name; callers treat it as a sheet without lines.
class SheetNotFound : public ReadError {
public:
    explicit SheetNotFound(std::string sheetName, const ErrorPlace& place = {})
        : ReadError(ReadErrorKind::SheetNotFound, std::move(sheetName), place)
    {
    }
};

// A cell holds an error value (#N/A, #DIV/0! ...): the workbook's content, not damage
// to the file. The detail is the value as the application shows it.
class CellErrorValue : public ReadError {
public:
    CellErrorValue(std::string value, const ErrorPlace& place)
        : ReadError(ReadErrorKind::ErrorValue, std::move(value), place)
    {
    }
};

// Cells of rows already read turned up further down a sheet stored out of order. The
// reader has put the sheet in order meanwhile: reading it again from its start gives
// every row as the spreadsheet application shows it.
class SheetRowsReordered : public ReadError {
public:
    explicit SheetRowsReordered(std::string detail, const ErrorPlace& place = {})
        : ReadError(ReadErrorKind::BadRecord, std::move(detail), place)
    {
    }
};

// A workbook file read natively (.xlsx/.xlsm or .xls), sheet by sheet, rows forward.
class Workbook {
public:
    virtual ~Workbook() = default;

    virtual std::vector<std::string> SheetNames() const = 0;

    // Makes the sheet active; names match ignoring letter case. Throws SheetNotFound.
    virtual void SelectSheet(std::string_view name) = 0;

    // Text of a cell of the active sheet, as the spreadsheet application shows it
    // through its default value: empty, a text, a number in general form with the
    // format's decimal separator, a date, TRUE/FALSE. Rows and columns count from 1.
    // Reading forward is cheap; an earlier row may re-read the sheet from its start.
    // Throws SheetRowsReordered, once a sheet, when a sheet turns out to be stored out of
    // order below rows already read.
    // Throws CellErrorValue naming sheet and cell for an error value (#N/A ...).
    virtual std::string CellText(int row, int column) = 0;

    // The texts of `row` from column `firstColumn` on, texts[i] that of column
    // firstColumn + i, each as CellText gives it, written into the strings given so that
    // their room is used again. The cells are read left to right and the first that fails
    // throws what CellText throws for it; the texts left of it are then filled and the
    // others empty. Readers that hold a row's cells together serve the whole line at once.
    virtual void LineTexts(int row, int firstColumn, std::span<std::string> texts);

    // For walking every stored cell of the active sheet: the first row at or after `row`
    // that holds stored cells (0 when none follows), and the columns of `row` that hold
    // one, in order. A stored cell may still show an empty text. Going forward is cheap.
    virtual int NextStoredRow(int row) = 0;
    virtual std::vector<int> StoredColumns(int row) = 0;

    // Opens further readers of the same workbook, each for its own thread, reusing the
    // costly part of opening this one (a decrypted package); it holds nothing of this
    // reader, which may be gone by then. Empty when opening the file again costs no more.
    using Opener = std::function<std::unique_ptr<Workbook>(std::stop_token)>;
    virtual Opener SharedOpener() const { return {}; }

    // True when the sheets are best read one after another through this one reader: a
    // further reader would pass over all that this one reads to reach its sheet.
    virtual bool ReadsSheetsInOnePass() const { return false; }
};

// Sheet names compare equal ignoring letter case (ASCII, Latin and Cyrillic letters),
// as the spreadsheet application matches them.
bool SheetNamesMatch(std::string_view a, std::string_view b);

// Opens a workbook, deciding its format by the file's first bytes.
// Throws ReadError saying what the file is when it is not a readable workbook, and
// ReadCancelled once `stop` is requested.
std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, NumberFormat format,
                                           std::stop_token stop = {});

}  // namespace somvara
