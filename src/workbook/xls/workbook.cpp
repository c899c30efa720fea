/*
 * Answers for an .xls file which sheets it has, what text a cell shows and which rows and columns
 * hold something. The globals are read once, when the workbook is built; cells are read later, a
 * row at a time, into rowCells_. LoadRow scans on from the last row, or goes by a row index when
 * the sheet is out of row order, and the public methods look up what it gathered. There is one
 * record reader for all of this, so moving it for another purpose means dropping the scan first. A
 * sheet must be selected before cells are asked for.
 */
#include "workbook/xls/workbook.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>

#include "workbook/cell_name.h"
#include "workbook/cell_value.h"
#include "workbook/formats.h"
#include "workbook/line_texts.h"
#include "workbook/read_cancelled.h"
#include "workbook/xls/cells.h"
#include "workbook/xls/container.h"
#include "workbook/xls/globals.h"
#include "workbook/xls/records.h"
#include "workbook/xls/row_index.h"
#include "workbook/workbook.h"

namespace somvara {
namespace {

// The limits of a BIFF8 sheet. Callers count from 1, so row 65536 is the last one and is stored as
// 65535.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

// An unknown code gives an empty text, which Show reports as a bad record.
std::string ErrorValueText(std::uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#GETTING_DATA";
    default: return {};
    }
}

class XlsWorkbook final : public Workbook {
public:
    XlsWorkbook(XlsContainer container, std::string fileName, NumberFormat format,
                std::shared_ptr<const ReadOnlyFile> opened = {})
        : container_(std::move(container)),
          records_(container_.WorkbookStream()),
          format_(format),
          file_(std::move(fileName)),
          opened_(std::move(opened))
    {
        try {
            globals_ = ReadXlsGlobals(records_);
        } catch (const XlsCorrupt& e) {
            throw e.At(ErrorPlace{file_, {}, {}});
        }
        // decided once per XF, not per cell
        for (const std::uint16_t formatId : globals_.formatOfXf) {
            // dateXf_ runs parallel to formatOfXf, so a cell's XF number indexes both. A format id
            // without a format record is judged by the id alone.
            const auto code = globals_.formatCodes.find(formatId);
            dateXf_.push_back(
                IsDateFormat(formatId, code == globals_.formatCodes.end() ? std::string_view{} : code->second));
        }
    }

    // a further reader reads the compound document again from the file this one has open
    Opener SharedOpener() const override;

    std::vector<std::string> SheetNames() const override
    {
        std::vector<std::string> names;
        for (const auto& sheet : globals_.sheets)
            names.push_back(sheet.name);
        return names;
    }

    void SelectSheet(std::string_view name) override
    {
        for (std::size_t i = 0; i < globals_.sheets.size(); ++i) {
            if (SheetNamesMatch(globals_.sheets[i].name, name)) {
                // Of several matching names the first wins. Rewind drops the rows of the sheet
                // selected before; sheetStarts_ and rowIndexes_ are kept by sheet number and stay
                // usable when switching back.
                sheet_ = static_cast<int>(i);
                Rewind();
                return;
            }
        }
        sheet_ = -1;  // no cell is read from the sheet selected before
        Rewind();
        throw SheetNotFound(std::string(name), ErrorPlace{file_, {}, {}});
    }

    std::string CellText(int row, int column) override
    {
        if (sheet_ < 0)
            throw Error("no sheet is selected", ErrorPlace{file_, {}, {}});
        if (row < 1 || column < 1)
            throw Error("cell " + std::to_string(row) + ":" + std::to_string(column) + " is outside the sheet",
                        ErrorPlace{file_, SheetName(), {}});
        // Positions beyond the limits are empty, not wrong: column 257 gives an empty text, while
        // column 0 throws above.
        if (row > kMaxRows || column > kMaxColumns)
            return {};
        std::string text;
        try {
            LoadRow(row - 1);
            if (const XlsCell* cell = LoadedCell(column))
                Show(*cell, row, column, text);
            return text;
        } catch (const XlsCorrupt& e) {
            // LoadRow marks the row as loaded before its cells are in, so without this a second
            // call would take the half-read row for a complete one.
            Rewind();  // the scan stopped half-way; start afresh if asked again
            throw e.At(ErrorPlace{file_, SheetName(), {}});
        }
    }

    // the row is gathered once and its cells looked up for each column of the line
    void LineTexts(int row, int firstColumn, std::span<std::string> texts) override
    {
        // Counts the texts already written. It stands outside both try blocks so that the outer
        // handler can tell ClearTextsFrom where to begin.
        std::size_t i = 0;
        try {
            // An empty line asks for nothing, so it passes even when no sheet is selected.
            if (texts.empty())
                return;
            if (sheet_ < 0)
                throw Error("no sheet is selected", ErrorPlace{file_, {}, {}});
            if (row < 1 || firstColumn < 1)
                throw Error("cell " + std::to_string(row) + ":" + std::to_string(firstColumn) + " is outside the sheet",
                            ErrorPlace{file_, SheetName(), {}});
            const bool inSheet = row <= kMaxRows && firstColumn <= kMaxColumns;
            try {
                if (inSheet)
                    LoadRow(row - 1);
                for (; i < texts.size(); ++i) {
                    const int column = firstColumn + static_cast<int>(i);
                    // A line may reach over the edge of the sheet: four texts from column 255 look
                    // up 255 and 256, and 257 and 258 come out empty.
                    const XlsCell* cell = inSheet && column <= kMaxColumns ? LoadedCell(column) : nullptr;
                    if (cell != nullptr)
                        Show(*cell, row, column, texts[i]);
                    else
                        texts[i].clear();
                }
            } catch (const XlsCorrupt& e) {
                // Only XlsCorrupt ends up here. The other errors of Show already name their cell
                // and leave the loaded row intact, so they need no rewind.
                Rewind();
                throw e.At(ErrorPlace{file_, SheetName(), {}});
            }
        } catch (...) {
            ClearTextsFrom(texts, i);
            throw;
        }
    }

    // The answer is `row` itself or a later row, counted from 1, with 0 for none; a `row` below 1
    // searches from the first.
    int NextStoredRow(int row) override
    {
        RequireSheet();
        if (row > kMaxRows)
            return 0;
        try {
            // rows counted from 0 below
            for (int candidate = std::max(row, 1) - 1; candidate >= 0;) {
                LoadRow(candidate);
                // Having cell records is not enough: a row with nothing but blank cells, or cells
                // past the last column, is passed over.
                if (std::any_of(rowCells_.begin(), rowCells_.end(), [](const XlsCell& c) { return Stored(c); }))
                    return candidate + 1;
                if (const XlsRowIndex* index = RowIndex())
                    candidate = index->RowAfter(candidate);
                else
                    candidate = lookahead_ ? lookahead_->row : -1;
            }
            return 0;
        } catch (const XlsCorrupt& e) {
            Rewind();
            throw e.At(ErrorPlace{file_, SheetName(), {}});
        }
    }

    std::vector<int> StoredColumns(int row) override
    {
        RequireSheet();
        std::vector<int> columns;
        if (row < 1 || row > kMaxRows)
            return columns;
        try {
            LoadRow(row - 1);
        } catch (const XlsCorrupt& e) {
            Rewind();
            throw e.At(ErrorPlace{file_, SheetName(), {}});
        }
        for (const XlsCell& cell : rowCells_)
            if (Stored(cell))
                columns.push_back(cell.column + 1);
        // Cells are kept in the order they were met, which need not be that of the columns. Keep
        // has already removed duplicates.
        std::sort(columns.begin(), columns.end());
        return columns;
    }

private:
    // Columns past the limit do not count as stored, in line with CellText, which shows them as
    // empty.
    static bool Stored(const XlsCell& cell) { return cell.kind != XlsCell::Kind::Empty && cell.column < kMaxColumns; }

    void RequireSheet() const
    {
        if (sheet_ < 0)
            throw Error("no sheet is selected", ErrorPlace{file_, {}, {}});
    }

    // Needs a selected sheet: with sheet_ at -1 the index would be far outside the list.
    const std::string& SheetName() const { return globals_.sheets[static_cast<std::size_t>(sheet_)].name; }

    // Forgets the scan and the loaded row together, so the next LoadRow cannot mix cells from
    // before and after. What is known of each sheet's start and row order stays.
    void Rewind()
    {
        scanner_.reset();
        rowCells_.clear();
        lookahead_.reset();
        loadedRow_ = -1;
        highestRow_ = -1;
    }

    // Where the selected sheet's records start, found once a sheet; it moves the record reader.
    std::uint64_t SheetOffset()
    {
        auto found = sheetStarts_.find(sheet_);
        if (found == sheetStarts_.end())
            found =
                sheetStarts_
                    .emplace(sheet_, FindSheetBof(records_, globals_.sheets[static_cast<std::size_t>(sheet_)].offset))
                    .first;
        return found->second;
    }

    // The row index of the selected sheet when its cells are out of row order; looked at once a sheet.
    const XlsRowIndex* RowIndex()
    {
        auto found = rowIndexes_.find(sheet_);
        if (found == rowIndexes_.end()) {
            Rewind();  // the look moves the record reader
            // An empty result is stored too: it says that the sheet was looked at and needs no
            // index, which saves another walk.
            found = rowIndexes_.emplace(sheet_, XlsRowIndex::ForUnorderedSheet(records_, SheetOffset())).first;
        }
        // The pointer stays good when other sheets are added, since a std::map does not move its
        // elements.
        return found->second ? &*found->second : nullptr;
    }

    // Gathers the cells of one row (counted from 0), going on from the last row read.
    void LoadRow(int row)
    {
        if (row == loadedRow_ && scanner_)
            return;
        // Has to come before the scanner is set up: the first look at a sheet rewinds and moves
        // the record reader.
        if (const XlsRowIndex* index = RowIndex()) {
            LoadIndexedRow(*index, row);
            return;
        }
        // The scanner only goes forward, so an earlier row means starting again at the sheet's
        // BOF, while a later one just continues.
        if (row < loadedRow_ || !scanner_) {
            Rewind();
            scanner_.emplace(records_, SheetOffset());
        }
        rowCells_.clear();
        loadedRow_ = row;
        for (;;) {
            std::optional<XlsCell> cell = std::move(lookahead_);
            // Moving from an optional leaves it engaged, so it must be emptied by hand or the same
            // cell would be taken again.
            lookahead_.reset();
            if (!cell)
                cell = scanner_->Next();
            if (!cell)
                return;
            // rows are read forward only, so cells must come in row order
            if (cell->row < highestRow_)
                throw XlsCorrupt("the cells of the sheet are not stored in row order");
            highestRow_ = cell->row;
            // This cell belongs to a later row and cannot be put back into the scanner, so it is
            // held for a later call. If row 3 is loaded and row 7 comes next, LoadRow(5) takes the
            // held cell, puts it back and leaves the row empty.
            if (cell->row > row) {
                lookahead_ = std::move(cell);
                return;
            }
            // Cells of rows before the wanted one are dropped here; going back to them takes a new
            // scan.
            if (cell->row == row)
                Keep(std::move(*cell));
        }
    }

    void LoadIndexedRow(const XlsRowIndex& index, int row)
    {
        // Each record is read by its offset, so where the scanner stands does not matter. It must
        // exist all the same, because LoadRow takes a row as loaded only while there is a scanner.
        if (!scanner_)
            scanner_.emplace(records_, SheetOffset());
        rowCells_.clear();
        loadedRow_ = row;
        std::vector<XlsCell> cells;
        for (const std::uint64_t offset : index.RecordsOf(row)) {
            // ReadRecordAt adds to the vector, and one record may hold several cells, so the
            // vector is emptied for each record.
            cells.clear();
            scanner_->ReadRecordAt(offset, cells);
            for (XlsCell& cell : cells)
                Keep(std::move(cell));
        }
    }

    void Keep(XlsCell cell)
    {
        // When a column occurs twice in a row, the later cell replaces the earlier one. This keeps
        // columns unique in rowCells_, which LoadedCell and StoredColumns build on.
        for (XlsCell& kept : rowCells_) {
            if (kept.column == cell.column) {
                kept = std::move(cell);
                return;
            }
        }
        rowCells_.push_back(std::move(cell));
    }

    // the loaded row's cell of a column counted from 1, or nullptr
    const XlsCell* LoadedCell(int column) const
    {
        for (const XlsCell& cell : rowCells_)
            if (cell.column == column - 1)
                return &cell;
        return nullptr;
    }

    // the cell's text, written over `out`
    void Show(const XlsCell& cell, int row, int column, std::string& out) const
    {
        // the place is named only for an error
        const auto place = [&] { return ErrorPlace{file_, SheetName(), CellName(row, column)}; };
        switch (cell.kind) {
        case XlsCell::Kind::Empty: out.clear(); return;
        case XlsCell::Kind::Text: out.assign(cell.text); return;
        case XlsCell::Kind::SharedText:
            // The index comes from the cell record and the table may hold fewer strings;
            // operator[] of the table checks nothing itself.
            if (cell.sharedString >= globals_.sharedStrings.size())
                throw ReadError(ReadErrorKind::BadRecord,
                                "shared string " + std::to_string(cell.sharedString) + " does not exist", place());
            out.assign(globals_.sharedStrings[cell.sharedString]);
            return;
        case XlsCell::Kind::Bool: out.assign(cell.code ? "TRUE" : "FALSE"); return;
        case XlsCell::Kind::Error: {
            const std::string value = ErrorValueText(cell.code);
            if (value.empty())
                throw ReadError(ReadErrorKind::BadRecord, "unknown error value " + std::to_string(cell.code), place());
            // the workbook's content, not damage to the file: named by sheet and cell only
            throw CellErrorValue(value, ErrorPlace{{}, SheetName(), CellName(row, column)});
        }
        case XlsCell::Kind::Number: break;
        }
        // Infinity and NaN are refused before either the date or the number text is made from
        // them.
        if (!std::isfinite(cell.number))
            throw ReadError(ReadErrorKind::BadRecord, "the cell holds no valid number", place());
        // Falls back to a plain number when the XF does not exist, is no date format, or the value
        // lies outside the range of dates.
        if (cell.xf < dateXf_.size() && dateXf_[cell.xf] && DateSerialInRange(cell.number, globals_.date1904))
            out = DateText(cell.number, globals_.date1904);
        else
            GeneralNumberText(cell.number, format_, out);
    }

    // Must stay declared before records_, which takes its stream from here when constructed and
    // keeps a reference to it. The scanner refers to records_ in the same way.
    XlsContainer container_;
    XlsRecordReader records_;
    NumberFormat format_;
    std::string file_;
    std::shared_ptr<const ReadOnlyFile> opened_;  // none for a workbook in memory
    XlsGlobals globals_;
    std::vector<bool> dateXf_;

    int sheet_ = -1;
    std::optional<XlsCellScanner> scanner_;
    std::map<int, std::uint64_t> sheetStarts_;
    std::vector<XlsCell> rowCells_;
    // The first cell past the loaded row, already taken out of the scanner.
    std::optional<XlsCell> lookahead_;
    int loadedRow_ = -1;
    // The last row number met in the scan, to notice cells that step back.
    int highestRow_ = -1;
    std::map<int, std::optional<XlsRowIndex>> rowIndexes_;  // by sheet, once looked at
};

template <typename OpenContainer>
std::unique_ptr<Workbook> Open(OpenContainer open, const std::string& fileName, NumberFormat format,
                               std::shared_ptr<const ReadOnlyFile> opened = {})
{
    try {
        // open() is called inside the try, so errors from opening the container get the file name
        // as well. That is why callers pass a function and not a finished container.
        return std::make_unique<XlsWorkbook>(open(), fileName, format, std::move(opened));
    } catch (const XlsCorrupt& e) {
        throw e.At(ErrorPlace{fileName, {}, {}});
    }
}

std::unique_ptr<Workbook> OpenFromFile(std::shared_ptr<const ReadOnlyFile> opened, const std::string& fileName,
                                       NumberFormat format, std::stop_token stop)
{
    // `opened` is copied into Open and not moved, because the lambda still reads it by reference
    // when it runs.
    return Open(
        [&] {
            XlsContainer container = XlsContainer::FromFile(opened, fileName);
            // Cancelling is looked at once, between opening the container and reading the globals.
            if (stop.stop_requested())
                throw ReadCancelled();
            return container;
        },
        fileName, format, opened);
}

Workbook::Opener XlsWorkbook::SharedOpener() const
{
    // Without an open file there is nothing to share; this holds for workbooks opened by path as
    // well as from memory.
    if (!opened_)
        return {};
    // Everything is captured by value, so the opener may outlive this workbook. Each call builds a
    // workbook with its own record reader, selected sheet and loaded row.
    return [opened = opened_, fileName = file_, format = format_](std::stop_token stop) {
        return OpenFromFile(opened, fileName, format, std::move(stop));
    };
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    return Open(
        [&] {
            XlsContainer container = XlsContainer::FromFile(path);
            // the file is read whole; what follows reads its globals
            if (stop.stop_requested())
                throw ReadCancelled();
            return container;
        },
        path.string(), format);
}

std::unique_ptr<Workbook> OpenXlsWorkbook(std::shared_ptr<const ReadOnlyFile> opened, const std::filesystem::path& path,
                                          NumberFormat format, std::stop_token stop)
{
    return OpenFromFile(std::move(opened), path.string(), format, std::move(stop));
}

std::unique_ptr<Workbook> OpenXlsWorkbook(const cfb::CompoundFile& file, std::shared_ptr<const ReadOnlyFile> opened,
                                          const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    // The compound document is already open here. `opened` plays no part in this reading and is
    // only kept for SharedOpener, so it can be moved.
    return Open(
        [&] {
            XlsContainer container = XlsContainer::FromCompoundFile(file);
            if (stop.stop_requested())
                throw ReadCancelled();
            return container;
        },
        path.string(), format, std::move(opened));
}

std::unique_ptr<Workbook> OpenXlsWorkbookFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                    NumberFormat format)
{
    return Open([&] { return XlsContainer::FromMemory(bytes); }, fileName, format);
}

std::unique_ptr<Workbook> OpenXlsStreamFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                  NumberFormat format)
{
    // The bytes are the workbook stream itself, not a compound document around it.
    return Open([&] { return XlsContainer::FromStreamBytes(bytes); }, fileName, format);
}

}  // namespace somvara
