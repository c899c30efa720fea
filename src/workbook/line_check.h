#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// A line's cells from the name column on, trimmed as they were read, with each amount
// parsed once for a text that differs from the text of the cell above: the check and the
// reader look at the same cells, and a text repeated down a column is parsed once.
class LineTexts {
public:
    LineTexts(int firstColumn, NumberFormat format) : firstColumn_(firstColumn), format_(format) {}

    void Read(std::span<const LineCell> cells);

    // the text of sheet column `column`, trimmed
    std::string_view Text(int column) const { return TextAt(Place(column)); }
    std::string_view TextAt(std::size_t i) const
    {
        const CellState& state = states_[i];
        return cells_[i].text.substr(state.trimFrom, state.trimLength);
    }

    // The trimmed text read as an amount: `parsed` as TryParseAmount reads it, `rounded`
    // as the reader counts it (0 for a text that is no number, rounded to cents).
    struct Amount {
        std::optional<double> parsed;
        double rounded = 0;
    };
    const Amount& AmountOf(int column) { return AmountAt(Place(column)); }
    const Amount& AmountAt(std::size_t i);

    std::size_t Place(int column) const { return static_cast<std::size_t>(column - firstColumn_); }
    // counts the changes of a cell's text, from 1 for its first line, so that what is made
    // of a text can be kept until it changes
    std::uint64_t VersionAt(std::size_t i) const { return states_[i].version; }
    std::span<const LineCell> Cells() const { return cells_; }

private:
    struct CellState {
        std::size_t trimFrom = 0;
        std::size_t trimLength = 0;
        bool amountKnown = false;
        std::uint64_t version = 0;
        Amount amount;
    };

    int firstColumn_;
    NumberFormat format_;
    std::span<const LineCell> cells_;
    std::vector<CellState> states_;
};

// Checks the lines of one sheet as the reader reads them, reporting what was probably
// not meant (warnings) and what was done with the lines (notes). It only looks: the
// rows the reader builds do not depend on it.
class LineCheck {
public:
    LineCheck(std::string sheet, const Annex& annex, NumberFormat format, const TEilutes& list, CheckReport& report);

    void NamelessLine(int row, LineTexts& cells);
    // After the reader summed the line into row `summedInto` of the list, or appended it.
    void NamedLine(int row, LineTexts& cells, std::optional<std::size_t> summedInto);
    // After the last line: the sheet's named lines below the stop, and the summary.
    void SheetEnd(const LinesBelowStop& below);

private:
    template <typename MakeText>
    void Report(FindingKind kind, int row, int column, MakeText makeText);

    void CheckIdentifier(int row, const LineTexts& cells);
    void CheckAmounts(int row, LineTexts& cells);
    void CheckTypeCode(int row, int column, std::string_view code);
    void NoteSummed(int row, std::size_t summedInto);

    std::string sheet_;
    CheckedColumns columns_;
    NumberFormat format_;
    CheckReport& report_;
    std::size_t rowsBefore_;  // rows of the list that came before this sheet's
    std::vector<int> sheetRowOfAppended_;
    int firstRow_ = 0;
    int namedLines_ = 0;
    int summedLines_ = 0;
};

// The note for a workbook without the sheet.
void NoteMissingSheet(CheckReport& report, const std::string& sheet);

}  // namespace somvara
