#pragma once

#include <span>
#include <string>
#include <vector>

#include "declaration/annex.h"
#include "declaration/row.h"
#include "workbook/check_report.h"
#include "workbook/sheet_lines.h"

namespace somvara {

// Where a sheet keeps the cells the check looks at, after its annex table.
struct CheckedColumns {
    explicit CheckedColumns(const Annex& annex);

    int name;  // the first cell of a line
    ColumnRange identifier;
    int amountFirst;  // four amount/code column pairs, cases 1 to 4
    int secondAmount;
};

// Checks the lines of one sheet as the reader reads them, reporting what was probably
// not meant (warnings) and what was done with the lines (notes). It only looks: the
// rows the reader builds do not depend on it.
class LineCheck {
public:
    LineCheck(std::string sheet, const Annex& annex, NumberFormat format, const TEilutes& list, CheckReport& report);

    // `cells` are the line's untrimmed texts from the name column on.
    void NamelessLine(int row, std::span<const std::string_view> cells);
    // After the reader summed `built` into the list or appended it.
    void NamedLine(int row, std::span<const std::string_view> cells, const TEilute& built, bool summed);
    // After the last line: the sheet's named lines below the stop, and the summary.
    void SheetEnd(const LinesBelowStop& below);

private:
    std::string_view Cell(std::span<const std::string_view> cells, int column) const;
    template <typename MakeText>
    void Report(FindingKind kind, int row, int column, MakeText makeText);

    void CheckIdentifier(int row, std::span<const std::string_view> cells);
    void CheckAmounts(int row, std::span<const std::string_view> cells);
    void CheckTypeCode(int row, int column, std::string_view code);
    void NoteSummed(int row, const TEilute& built);

    std::string sheet_;
    CheckedColumns columns_;
    NumberFormat format_;
    const TEilutes& list_;
    CheckReport& report_;
    std::size_t rowsBefore_;
    std::vector<int> sheetRowOfAppended_;
    int firstRow_ = 0;
    int namedLines_ = 0;
    int summedLines_ = 0;
};

// The note for a workbook without the sheet.
void NoteMissingSheet(CheckReport& report, const std::string& sheet);

}  // namespace somvara
