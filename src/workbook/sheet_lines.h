#pragma once

#include <span>
#include <string>
#include <string_view>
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

// A cell's text as a line holds it, and whether it differs from the text of the cell
// above it (above the first line all cells are empty): a text repeated down a column is
// looked at once, and a batch of waiting lines holds it once.
struct LineCell {
    std::string_view text;
    bool changed = true;
};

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

    // The next line's row and cell texts (untrimmed); false after the last line. The texts
    // stay valid until the next call. An error of the workbook comes out here, after the
    // lines read before it.
    bool Next(int& row, std::span<const LineCell>& cells);

    // After Next gave false at the end of the sheet.
    const LinesBelowStop& Below() const { return current_.below; }

private:
    // where a cell's text lies in its batch's texts
    struct TextPlace {
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    // move-only: the cells view the batch's own texts, which a copy would not carry along
    struct Batch {
        Batch() = default;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        Batch(Batch&&) noexcept = default;
        Batch& operator=(Batch&&) noexcept = default;
        ~Batch() = default;

        int firstRow = 0;
        int lines = 0;
        std::vector<char> texts;  // a vector, so that moving the batch keeps the texts in place
        std::vector<TextPlace> places;
        std::vector<LineCell> cells;  // made from the places once the texts stop growing
        bool last = false;
        LinesBelowStop below;
    };

    void Produce();
    void ProduceLines();
    void LookBelow(int row, LinesBelowStop& below);
    static void Seal(Batch& batch);

    OpenedWorkbook& workbook_;
    const int firstColumn_;
    const std::size_t width_;
    const int lookBelowRows_;
    // the producer's line being read and the one before it, swapped line by line so that
    // their strings' room is used again
    std::vector<std::string> line_;
    std::vector<std::string> above_;

    BoundedQueue<Batch> queue_;

    Batch current_;
    int next_ = 0;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace somvara
