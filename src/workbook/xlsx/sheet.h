#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_name.h"
#include "workbook/package/xml.h"

namespace somvara {

// What a stored cell value is, from the cell's "t" attribute.
enum class XlsxCellKind : std::uint8_t { Number, SharedString, Text, Boolean, ErrorValue, IsoDate };

struct XlsxCell {
    std::uint32_t column;
    std::uint32_t style;
    std::uint32_t offset;  // of the raw value in the row's text
    std::uint32_t length;
    XlsxCellKind kind;
    std::uint32_t row;  // the one its reference names, which may not be its row element's
};

class XlsxSortedSheet;
class XlsxRowsAhead;

// A worksheet part walked forward one row at a time: the parser is suspended after
// each row, so only the current row's cells are held. Asking for a row already
// passed starts the parse over. A part whose rows or cells step back is read once
// more as a whole and put in order in memory (XlsxSortedSheet); when rows already
// given change by that, SheetRowsReordered tells the caller to read them again.
// A large part is parsed on a second thread a few batches of rows ahead (XlsxRowsAhead).
class XlsxSheetRows : private XmlHandler {
public:
    // With `sorted` the part is known to be out of order and is served from it.
    XlsxSheetRows(const ZipPackage& package, std::string part, std::shared_ptr<const XlsxSortedSheet> sorted = nullptr);
    ~XlsxSheetRows() override;

    // The cell of the given row and column, or nullptr when it holds nothing.
    // Throws Error (without a file in its place) for a malformed part.
    const XlsxCell* Find(int row, int column);
    // Loads the first row written at or after `row` and gives its number, or 0 when none
    // follows; its cells with a value are then LoadedCells(), in column order.
    int LoadRowFrom(int row);
    const std::vector<XlsxCell>& LoadedCells() const { return cells_; }

    std::string_view RawValue(const XlsxCell& cell) const
    {
        return std::string_view(text_).substr(cell.offset, cell.length);
    }
    // Decodes escaped characters of a text value; it stays valid until the next row.
    std::string_view TextValue(const XlsxCell& cell);

    const std::string& part() const { return part_; }
    // The part put in order, once it was found out of order.
    const std::shared_ptr<const XlsxSortedSheet>& sorted() const { return sorted_; }

private:
    friend class XlsxRowsAhead;
    struct ParseHere {};
    // parses the open stream on the calling thread, never ahead: the parser XlsxRowsAhead walks
    XlsxSheetRows(ParseHere, const ZipPackage& package, std::string part, std::unique_ptr<PartSource> stream);

    // with `ahead` a large part is parsed on a second thread; sorting parses it here
    void Restart(bool ahead = true);
    void LoadNextRow();
    int LoadStreamedRowFrom(int row);
    int LoadSortedRowFrom(int row);
    void SortPart();

    void OnStart(const char* name, const char** attributes) override;
    void OnEnd(const char* name) override;
    void OnText(const char* text, int length) override;
    void StartRow(const char** attributes);
    void StartCell(const char** attributes);
    void EndCell();

    const ZipPackage& package_;
    std::string part_;
    std::unique_ptr<PartSource> stream_;
    std::unique_ptr<XlsxRowsAhead> ahead_;  // when set, rows come from it rather than stream_

    // rows: the one loaded and the one before it; rows in between are empty
    int loadedRow_ = 0;
    int previousRow_ = 0;
    bool ended_ = false;
    std::size_t hint_ = 0;
    std::vector<XlsxCell> cells_;
    std::string text_;
    std::string decoded_;
    std::optional<ReadError> failure_;
    int highestGiven_ = 0;  // rows up to this one were given or passed over as empty

    std::shared_ptr<const XlsxSortedSheet> sorted_;
    int sortedFrom_ = 0;      // the row asked for when the loaded sorted row was looked up
    bool gathering_ = false;  // reading every row element as it comes, to sort them
    bool steppedBack_ = false;

    // parse state of the row being read
    int parsingRow_ = 0;
    int lastColumn_ = 0;
    XlsxCell cell_{};
    bool inSheetData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inInline_ = false;
    bool sawInline_ = false;
    bool inPhonetic_ = false;
    bool capture_ = false;
    bool rowReady_ = false;
    bool rowParsed_ = false;     // its end tag seen, a row element of the same number may follow
    int nextRow_ = 0;            // a row whose start tag was parsed ahead
    bool nextRowEnded_ = false;  // ...and whose end came with it: an empty <row/>
};

}  // namespace somvara
