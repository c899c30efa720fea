#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/error.h"
#include "declaration/number_format.h"

namespace somvara {

// A workbook has no sheet of the asked name; callers treat it as a sheet without lines.
class SheetNotFound : public Error {
public:
    using Error::Error;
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
    // Throws Error naming sheet and cell for an error value (#N/A ...).
    virtual std::string CellText(int row, int column) = 0;
};

// Sheet names compare equal ignoring letter case (ASCII, Latin and Cyrillic letters),
// as the spreadsheet application matches them.
bool SheetNamesMatch(std::string_view a, std::string_view b);

// Opens a workbook, deciding its format by the file's first bytes.
// Throws Error with a clear reason for anything that is not a readable workbook.
std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, NumberFormat format);

}  // namespace somvara
