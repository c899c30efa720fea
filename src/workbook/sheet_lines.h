#pragma once

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "workbook/bounded_queue.h"
#include "workbook/opened_workbook.h"

namespace somvara {

// Sheet row of the first line.
constexpr int kFirstLineRow = 6;

// What lies below the ten nameless lines that end a sheet; looked for only on request.
struct LinesBelowStop {
    int lastRowRead = 0;      // the row of the tenth nameless line
    int lastRowSearched = 0;  // how far down names were looked for
    int firstNamedRow = 0;    // 0 when no name was found
    int namedRows = 0;
};

// A cell's text as the lines hold it: a text equal to the one above it in its column is
// the same object, so a long text repeated down a sheet is held once however many lines
// wait, and its user can tell it is the one it has seen.
using SharedText = std::shared_ptr<const std::string>;

// Reads the cell texts of the lines of the selected sheet on a helper thread, ahead of
// their use, from row 6 until ten nameless lines in a row (the tenth still delivered).
// The workbook is parsed on one core while the caller builds rows on the other; at most
// a few batches of lines wait in between, so memory does not grow with the sheet.
class SheetLines {
public:
    // Column `firstColumn` holds the name; lines hold the texts of firstColumn..lastColumn.
    // With `lookBelowRows` the names of that many rows below the end are looked at too.
    SheetLines(OpenedWorkbook& workbook, int firstColumn, int lastColumn, int lookBelowRows = 0);
    ~SheetLines();
    SheetLines(const SheetLines&) = delete;
    SheetLines& operator=(const SheetLines&) = delete;

    // The next line's row and cell texts (untrimmed, never null); false after the last line.
    // An error of the workbook comes out here, after the lines read before it.
    bool Next(int& row, std::span<const SharedText>& cells);

    // After Next gave false at the end of the sheet.
    const LinesBelowStop& Below() const { return current_.below; }

private:
    struct Batch {
        int firstRow = 0;
        int lines = 0;
        std::vector<SharedText> cells;
        bool last = false;
        LinesBelowStop below;
    };

    void Produce();
    void ProduceLines();
    void LookBelow(int row, LinesBelowStop& below);

    OpenedWorkbook& workbook_;
    const int firstColumn_;
    const std::size_t width_;
    const int lookBelowRows_;
    std::vector<SharedText> above_;  // the producer's previous line

    BoundedQueue<Batch> queue_;

    Batch current_;
    int next_ = 0;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace somvara
