/*
 * Gives the cells of an .xlsx package as text, one selected sheet at a time. Opening parses the
 * workbook part, the shared strings and the styles once into a block that stays constant;
 * SelectSheet then sets up a row reader for one sheet's part, and the cell and row methods go
 * through that reader. TextOf turns a raw cell value into text with the strings, styles and date
 * system of the shared block. Read errors caught around the row reader leave through Rethrow,
 * which adds the file and the sheet. The open functions at the end differ in where the bytes come
 * from and in the limits and stop token they pass on.
 */
#include "workbook/xlsx/workbook.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <span>

#include "workbook/cell_name.h"
#include "workbook/cell_value.h"
#include "workbook/formats.h"
#include "workbook/line_texts.h"
#include "workbook/stored_value.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/sheet.h"
#include "workbook/xlsx/sorted_sheet.h"
#include "workbook/xlsx/styles.h"
#include "workbook/xlsx/workbook_part.h"

namespace somvara {
namespace {

// What every reader of one workbook shares once the first has read it: the workbook part,
// the shared strings and the styles, only read from then on.
struct XlsxBookParts {
    XlsxWorkbookInfo info;
    XlsxSharedStrings strings;
    XlsxStyles styles;
};

// The selection has three states: none (rows_ null, partlessSheet_ false), a sheet with a part
// (rows_ set) and a sheet without one (rows_ null, partlessSheet_ true). Code that uses rows_ has
// to rule out the first and the last beforehand.
class XlsxWorkbook final : public Workbook {
public:
    // `data` must not be null, as it is dereferenced at once. Load runs only when no parts are
    // handed over, and it reads through package_, so parts_ has to stay declared after package_.
    XlsxWorkbook(std::shared_ptr<const std::string> data, std::string displayName, NumberFormat format,
                 PackageLimits limits, std::stop_token stop = {}, std::shared_ptr<const XlsxBookParts> parts = {})
        : data_(std::move(data)),
          package_(std::string_view(*data_), std::move(displayName), limits, std::move(stop)),
          format_(format),
          limits_(limits),
          parts_(parts ? std::move(parts) : Load(package_))
    {
    }
    // data_ stays null here, which is how SharedOpener tells that further readers go through the
    // file.
    XlsxWorkbook(ZipArchive archive, NumberFormat format, PackageLimits limits, std::stop_token stop,
                 std::shared_ptr<const XlsxBookParts> parts = {})
        : package_(std::move(archive), limits, std::move(stop)),
          format_(format),
          limits_(limits),
          parts_(parts ? std::move(parts) : Load(package_))
    {
    }

    // a further reader reads the package's directory again, from the file this one has
    // open, and takes the parts this one has read
    Opener SharedOpener() const override
    {
        // Both openers capture values and not `this`; the parts stay alive through their shared
        // pointer for as long as an opener holds it.
        if (!data_)
            return [file = package_.file(), name = package_.fileName(), format = format_, limits = limits_,
                    parts = parts_](std::stop_token stop) {
                return std::unique_ptr<Workbook>(
                    std::make_unique<XlsxWorkbook>(ZipArchive(file, name), format, limits, std::move(stop), parts));
            };
        return [data = data_, name = package_.fileName(), format = format_, limits = limits_,
                parts = parts_](std::stop_token stop) {
            // The captures are const in a lambda without `mutable`, so a call copies them and the
            // same opener can be called again.
            return std::unique_ptr<Workbook>(
                std::make_unique<XlsxWorkbook>(data, name, format, limits, std::move(stop), parts));
        };
    }

    // Names come in workbook order and include sheets without a relationship or a part, which only
    // SelectSheet tells apart.
    std::vector<std::string> SheetNames() const override
    {
        std::vector<std::string> names;
        for (const auto& sheet : parts_->info.sheets)
            names.push_back(sheet.name);
        return names;
    }

    // The old selection is dropped before the search, so an unknown name or a part that fails to
    // open leaves no sheet selected. If several sheets match the name, the first is taken.
    void SelectSheet(std::string_view name) override
    {
        // a part found out of order is not looked through again
        if (rows_ && rows_->sorted())
            sortedParts_[rows_->part()] = rows_->sorted();
        // The sorted copy has to be saved above before the reader that found it is destroyed here.
        rows_.reset();
        partlessSheet_ = false;
        sheetName_.clear();
        for (const auto& sheet : parts_->info.sheets) {
            if (!SheetNamesMatch(sheet.name, name))
                continue;
            // Set before anything below can throw, so that Place() already names the new sheet, in
            // the workbook's own spelling.
            sheetName_ = sheet.name;
            // a sheet without a relationship id (a very hidden one, say) holds no cells
            if (sheet.noRelationship) {
                partlessSheet_ = true;
                return;
            }
            // Here the sheet has a relationship id that led to no part. Unlike a missing id, that
            // is a bad record and not an empty sheet.
            if (sheet.part.empty())
                throw ReadError(ReadErrorKind::BadRecord, "the workbook names no part for this sheet", Place());
            try {
                // Passes on the sorted copy kept from an earlier selection of the same part, or
                // null when there is none.
                const auto sorted = sortedParts_.find(sheet.part);
                rows_ = std::make_unique<XlsxSheetRows>(package_, sheet.part,
                                                        sorted == sortedParts_.end() ? nullptr : sorted->second);
            } catch (const ReadError& error) {
                Rethrow(error, {});
            }
            return;
        }
        throw SheetNotFound(std::string(name), ErrorPlace{package_.fileName(), {}, {}});
    }

    // Positions below 1 are an error, while positions beyond the sheet limits, and cells that are
    // not stored, read as empty text.
    std::string CellText(int row, int column) override
    {
        if (!rows_ && !partlessSheet_)
            throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
        if (row < 1 || column < 1)
            throw Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(column), Place());
        // The partless case must return here: such a sheet has no reader, and rows_ is
        // dereferenced below.
        if (row > kMaxSheetRows || column > kMaxSheetColumns || partlessSheet_)
            return {};
        const XlsxCell* cell = nullptr;
        try {
            cell = rows_->Find(row, column);
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        std::string text;
        // Outside the try, since the errors TextOf raises itself name the cell already.
        if (cell != nullptr)
            TextOf(*cell, row, column, text);
        return text;
    }

    // the row is loaded once and its cells, in column order, walked along the line
    void LineTexts(int row, int firstColumn, std::span<std::string> texts) override
    {
        // Declared outside the try so that the handler knows how many texts are finished: if the
        // third of five fails, i is still 2 and clearing starts at index 2.
        std::size_t i = 0;
        try {
            // An empty span asks for nothing, so it passes even with no sheet selected or a row
            // below 1.
            if (texts.empty())
                return;
            if (!rows_ && !partlessSheet_)
                throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
            if (row < 1 || firstColumn < 1)
                throw Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(firstColumn),
                            Place());
            // Stays empty beyond the sheet limits, for a partless sheet and for a row that is not
            // stored; the loop below then clears the whole line.
            std::span<const XlsxCell> cells;
            if (row <= kMaxSheetRows && firstColumn <= kMaxSheetColumns && !partlessSheet_) {
                try {
                    // LoadRowFrom gives the first stored row at or after the one asked for, so a
                    // different number means this row is not there.
                    if (rows_->LoadRowFrom(row) == row)
                        cells = rows_->LoadedCells();
                } catch (const ReadError& error) {
                    Rethrow(error, {});
                }
            }
            auto cell = cells.begin();
            for (; i < texts.size(); ++i) {
                // Added as unsigned, because a firstColumn near the top of int would overflow a
                // signed sum.
                const auto column = static_cast<std::uint32_t>(firstColumn) + static_cast<std::uint32_t>(i);
                // Cells and texts both move only forward. With cells in columns 2 and 5 and a
                // start at column 4, the cell of column 2 is skipped, texts[0] is cleared and
                // texts[1] takes the cell of column 5.
                while (cell != cells.end() && cell->column < column)
                    ++cell;
                if (cell != cells.end() && cell->column == column)
                    TextOf(*cell, row, static_cast<int>(column), texts[i]);
                else
                    texts[i].clear();
            }
        } catch (...) {
            ClearTextsFrom(texts, i);
            throw;
        }
    }

    // Gives the first row from `row` on that has a cell, or 0 when there is none; a start below 1
    // counts as 1. From 3, with row 3 stored but empty and row 7 filled, the result is 7.
    int NextStoredRow(int row) override
    {
        if (partlessSheet_)
            return 0;
        XlsxSheetRows& rows = SelectedRows();
        try {
            int found = rows.LoadRowFrom(std::max(row, 1));
            // The test for 0 has to end the loop, as found + 1 would otherwise start again at row
            // 1.
            while (found != 0 && rows.LoadedCells().empty())
                found = rows.LoadRowFrom(found + 1);
            return found;
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
    }

    std::vector<int> StoredColumns(int row) override
    {
        if (partlessSheet_)
            return {};
        XlsxSheetRows& rows = SelectedRows();
        std::vector<int> columns;
        try {
            // A row below 1 simply has no columns here; it is not an error as in CellText.
            if (row < 1 || rows.LoadRowFrom(row) != row)
                return columns;
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        for (const XlsxCell& cell : rows.LoadedCells())
            columns.push_back(static_cast<int>(cell.column));
        return columns;
    }

private:
    // For callers that have handled a partless sheet already: it has no reader either and would be
    // reported as not selected.
    XlsxSheetRows& SelectedRows()
    {
        if (!rows_)
            throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
        return *rows_;
    }

    // Static because it runs while the object is still being built. A shared strings or styles
    // part that is not named or not in the package leaves its table empty; a cell that then refers
    // to a shared string or to a style other than 0 fails when it is read.
    static std::shared_ptr<const XlsxBookParts> Load(const ZipPackage& package)
    {
        auto parts = std::make_shared<XlsxBookParts>();
        parts->info = ReadWorkbookInfo(package);
        const XlsxWorkbookInfo& info = parts->info;
        if (!info.sharedStringsPart.empty() && package.HasPart(info.sharedStringsPart))
            parts->strings.Load(package, info.sharedStringsPart);
        if (!info.stylesPart.empty() && package.HasPart(info.stylesPart))
            parts->styles.Load(package, info.stylesPart);
        return parts;
    }

    ErrorPlace Place(std::string cell = {}) const
    {
        return ErrorPlace{package_.fileName(), sheetName_, std::move(cell)};
    }

    // Throws the error again with its place filled in. A throw goes by static type, so
    // SheetRowsReordered is rebuilt as itself for callers that catch that type.
    [[noreturn]] void Rethrow(const ReadError& error, std::string cell) const
    {
        if (const auto* reordered = dynamic_cast<const SheetRowsReordered*>(&error))
            throw SheetRowsReordered(reordered->detail(), error.At(Place(cell)).place());
        throw error.At(Place(std::move(cell)));
    }

    [[noreturn]] void Fail(const std::string& reason, int row, int column) const
    {
        throw ReadError(ReadErrorKind::BadRecord, reason, Place(CellName(row, column)));
    }

    // Style 0 is accepted even with an empty style table and then gives a plain number; another
    // index outside the table is an error. A date style whose value is out of range for the date
    // system falls back to the number text.
    void NumberText(double value, std::uint32_t style, int row, int column, std::string& out) const
    {
        if (style >= parts_->styles.size() && style != 0)
            Fail("cell format " + std::to_string(style) + " is not in the workbook's styles", row, column);
        if (style < parts_->styles.size() && parts_->styles.IsDate(style) &&
            DateSerialInRange(value, parts_->info.date1904))
            out = DateText(value, parts_->info.date1904);
        else
            GeneralNumberText(value, format_, out);
    }

    // the cell's text, written over `out`
    void TextOf(const XlsxCell& cell, int row, int column, std::string& out)
    {
        const std::string_view raw = rows_->RawValue(cell);
        switch (cell.kind) {
        case XlsxCellKind::Number: {
            // A shortcut for numbers without a date style: where PlainGeneralText can use the
            // stored digits, no double is parsed. An index outside the table counts as plain only
            // when it is 0; others go on towards the check in NumberText.
            const bool plainStyle =
                cell.style < parts_->styles.size() ? !parts_->styles.IsDate(cell.style) : cell.style == 0;
            if (plainStyle && PlainGeneralText(raw, format_.decimalSeparator, out))
                return;
            double value = 0;
            // At most 32 characters are quoted, so a long bad value does not fill the message.
            if (!ParseStoredNumber(raw, value))
                Fail("not a number: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            NumberText(value, cell.style, row, column, out);
            return;
        }
        case XlsxCellKind::SharedString: {
            std::size_t index = 0;
            // The whole value has to be the index: "12a" stops before the end, and an empty value
            // or "-1" gives an error code.
            const auto result = std::from_chars(raw.data(), raw.data() + raw.size(), index);
            if (result.ec != std::errc() || result.ptr != raw.data() + raw.size())
                Fail("bad shared string index \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            if (index >= parts_->strings.size())
                Fail("shared string " + std::to_string(index) + " is not in the table of " +
                         std::to_string(parts_->strings.size()),
                     row, column);
            out.assign(parts_->strings[index]);
            return;
        }
        case XlsxCellKind::Text: out.assign(rows_->TextValue(cell)); return;
        case XlsxCellKind::Boolean:
            if (raw == "1" || raw == "true") {
                out.assign("TRUE");
                return;
            }
            if (raw == "0" || raw == "false") {
                out.assign("FALSE");
                return;
            }
            // Fail does not return, so control cannot run on into the next case.
            Fail("not a boolean: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
        case XlsxCellKind::ErrorValue:
            // an error value is the workbook's content, not damage to the file
            throw CellErrorValue(std::string(raw.substr(0, 64)), ErrorPlace{{}, sheetName_, CellName(row, column)});
        case XlsxCellKind::IsoDate: {
            // The date first becomes a serial in the workbook's own date system, so the cell's
            // style decides, as for a stored number, whether a date or a number is shown.
            double serial = 0;
            if (!ParseIsoDate(raw, parts_->info.date1904, serial))
                Fail("not a date: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            NumberText(serial, cell.style, row, column, out);
            return;
        }
        }
        // Each case above returns or throws, so this serves a kind without a case: the caller's
        // old text must not remain.
        out.clear();
    }

    std::shared_ptr<const std::string> data_;  // null when the package is read from its file
    // Views the bytes of data_ when they are in memory, so it has to be declared after data_:
    // built later and destroyed earlier.
    ZipPackage package_;
    NumberFormat format_;
    PackageLimits limits_;
    std::shared_ptr<const XlsxBookParts> parts_;
    std::string sheetName_;
    std::unique_ptr<XlsxSheetRows> rows_;
    bool partlessSheet_ = false;  // the selected sheet has no part: it is empty
    // Keyed by part and not by sheet name, so sheets that name the same part share one sorted
    // copy.
    std::map<std::string, std::shared_ptr<const XlsxSortedSheet>> sortedParts_;
};

}  // namespace

// The string is moved into shared ownership, so further readers use the same bytes without a copy.
std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                     PackageLimits limits)
{
    return std::make_unique<XlsxWorkbook>(std::make_shared<const std::string>(std::move(data)), std::move(displayName),
                                          format, limits);
}

std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(std::shared_ptr<const std::string> data, std::string displayName,
                                                     NumberFormat format, PackageLimits limits)
{
    return std::make_unique<XlsxWorkbook>(std::move(data), std::move(displayName), format, limits);
}

// Takes both chosen limits and a stop token; the two functions below use default limits.
std::unique_ptr<Workbook> OpenXlsxWorkbookFile(const std::string& path, NumberFormat format, PackageLimits limits,
                                               std::stop_token stop)
{
    return std::make_unique<XlsxWorkbook>(OpenZipArchiveFile(path), format, limits, std::move(stop));
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    return OpenXlsxWorkbookFile(path.string(), format, PackageLimits{}, std::move(stop));
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(ZipArchive archive, NumberFormat format, std::stop_token stop)
{
    return std::make_unique<XlsxWorkbook>(std::move(archive), format, PackageLimits{}, std::move(stop));
}

}  // namespace somvara
