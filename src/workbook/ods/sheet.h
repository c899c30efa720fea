#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/ods/content.h"
#include "workbook/package/xml.h"

namespace somvara {

// What a stored cell value is, from the cell's value type.
enum class OdsCellKind : std::uint8_t { Number, Date, Time, Boolean, Text, ErrorValue };

// A cell with a value, standing for `count` equal cells from `column` on.
struct OdsCell {
    std::uint32_t column;
    std::uint32_t count;
    std::uint32_t offset;  // of the raw value in the row's text
    std::uint32_t length;
    OdsCellKind kind;
};

// One sheet of content.xml walked forward one row at a time: the parser is suspended
// after each row that holds a value, so only that row's cells are held; a row repeated
// many times is held once, and empty rows cost nothing. Asking for a row already passed
// starts the parse over. Moving on to a sheet further down parses on from where the
// parse stands, so sheets taken in workbook order cost one pass over content.xml.
class OdsSheetRows : private XmlHandler {
public:
    // Finds the sheet by name; found() tells whether the spreadsheet has it.
    // Throws ReadError (without a file in its place) for a malformed part.
    OdsSheetRows(const ZipPackage& package, std::string_view sheetName);

    // Makes another sheet the one read, as the constructor finds it: a sheet below the
    // tables already passed is reached by parsing on, any other starts the parse over.
    void MoveTo(std::string_view sheetName);

    // The names of every sheet in workbook order, when they come without reading rows
    // again: once the sheet read has ended, the parse goes on to the end of the
    // spreadsheet body. Nothing while rows of the sheet are still to come.
    std::optional<std::vector<std::string>> SheetNamesToTheEnd();

    bool found() const { return sheetIndex_ >= 0; }
    // The name as the workbook spells it.
    const std::string& sheetName() const { return sheetName_; }

    // The cell of the given row and column, or nullptr when it holds nothing.
    const OdsCell* Find(int row, int column);
    // Loads the first row with a value at or after `row` and gives its number, or 0 when
    // none follows; its cells are then LoadedCells(), in column order.
    int LoadRowFrom(int row);
    const std::vector<OdsCell>& LoadedCells() const { return cells_; }

    std::string_view Value(const OdsCell& cell) const
    {
        return std::string_view(text_).substr(cell.offset, cell.length);
    }

private:
    void Restart();
    void ClearRows();
    void FindSheet();
    void LoadNextRow();

    void OnStart(const char* name, const char** attributes) override;
    void OnEnd(const char* name) override;
    void OnText(const char* text, int length) override;
    void StartTable(std::string_view name);
    void StartRow(const char** attributes);
    void EndRow();
    void StartCell(const char** attributes);
    void EndCell();
    void StartParagraph();
    void StartInline(const char* local, const char** attributes);
    void AppendText(std::string_view text);
    bool CellTextFits(std::size_t more);

    const ZipPackage& package_;
    std::unique_ptr<PartSource> stream_;
    std::string sheetName_;
    int sheetIndex_ = -1;  // among the sheets of the spreadsheet body

    // rows held: the loaded run of equal rows, and where the one before it ended;
    // rows in between hold nothing
    int loadedFirst_ = 0;
    int loadedLast_ = 0;
    int previousLast_ = 0;
    bool ended_ = false;
    bool tableEnded_ = false;  // the parse is held at the end of the sheet
    std::size_t hint_ = 0;
    std::vector<OdsCell> cells_;
    std::string text_;
    std::optional<ReadError> failure_;

    // parse state
    OdsSheetFinder finder_;
    std::string_view seeking_;  // the name looked for while no sheet is known yet
    int tablesSeen_ = 0;
    std::vector<std::string> tablesPassed_;  // names of the tables seen so far
    int depth_ = 0;
    int skipDepth_ = 0;  // inside an element whose content does not matter
    int tableDepth_ = 0;
    int rowDepth_ = 0;
    int cellDepth_ = 0;
    int paragraphDepth_ = 0;
    long long nextRow_ = 1;
    long long rowRepeat_ = 1;
    long long nextColumn_ = 1;
    bool rowReady_ = false;
    OdsCell cell_{};
    bool cellHasValue_ = false;   // the value came from an attribute, the paragraphs do not matter
    bool cellTyped_ = false;      // the cell names a value type
    bool paragraphSeen_ = false;  // paragraphs after the first start a new line
    bool afterSpace_ = false;     // white space in the text collapses to one space
};

}  // namespace somvara
