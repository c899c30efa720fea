/*
 * Reads cell texts, stored rows and columns, and sheet names from an .ods package. A sheet must be
 * selected before its cells are asked for: selecting makes the reader rows_, or moves the one at
 * hand on, and the cell queries load rows through it and turn raw cell values into text. Read
 * errors from selecting and loading are rethrown with the file and sheet as their place. The
 * functions at the end build the workbook from memory, a path or an opened archive.
 */
#include "workbook/ods/workbook.h"

#include <algorithm>
#include <optional>
#include <span>

#include "workbook/cell_name.h"
#include "workbook/formats.h"
#include "workbook/line_texts.h"
#include "workbook/ods/cell_text.h"
#include "workbook/ods/package.h"
#include "workbook/ods/sheet.h"

namespace somvara {
namespace {

class OdsWorkbook final : public Workbook {
public:
    // package_ views data_, the member, and not the parameter, which has been moved from. The view
    // holds as long as this object stays where it is.
    OdsWorkbook(std::string data, std::string displayName, NumberFormat format, PackageLimits limits)
        : data_(std::move(data)),
          package_(std::string_view(data_), std::move(displayName), limits),
          format_(format),
          limits_(limits)
    {
        CheckOdsPackage(package_);
    }
    OdsWorkbook(ZipArchive archive, NumberFormat format, PackageLimits limits, std::stop_token stop)
        : package_(std::move(archive), limits, std::move(stop)), format_(format), limits_(limits)
    {
        CheckOdsPackage(package_);
    }

    std::vector<std::string> SheetNames() const override
    {
        // once the sheet read has ended its parse goes on to give them
        if (!names_ && rows_) {
            try {
                names_ = rows_->SheetNamesToTheEnd();
            } catch (const ReadError& error) {
                // An error that already names its file is passed on unchanged; one without goes to
                // the package's Fail.
                if (!error.place().file.empty())
                    throw;
                package_.Fail(error);
            }
        }
        // else the names take a pass over all sheets, which reading the template never needs
        if (!names_) {
            // a package of its own: the selected sheet may be inflating on a second thread
            const auto package = std::make_unique<ZipPackage>(package_.AnotherArchive(), limits_);
            try {
                names_ = ReadOdsSheetNames(*package);
            } catch (const ReadError& error) {
                if (!error.place().file.empty())
                    throw;
                package->Fail(error);
            }
        }
        return *names_;
    }

    // rows_ is emptied first and set again only on success, so after a failed call no sheet is
    // selected and SelectedRows throws until another is chosen.
    void SelectSheet(std::string_view name) override
    {
        // the sheet read so far moves on to the next, so content.xml is parsed once for both
        std::unique_ptr<OdsSheetRows> rows = std::move(rows_);
        // Cleared before reading, so that an error on the way to the new sheet is not placed on
        // the old one.
        sheetName_.clear();
        try {
            if (rows)
                rows->MoveTo(name);
            else
                rows = std::make_unique<OdsSheetRows>(package_, name);
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        if (!rows->found()) {
            // the parse has passed every sheet
            if (!names_)
                names_ = rows->SheetNamesToTheEnd();
            // `rows` is dropped here, but the names kept above spare a later SheetNames call a
            // pass of its own.
            throw SheetNotFound(std::string(name), ErrorPlace{package_.fileName(), {}, {}});
        }
        sheetName_ = rows->sheetName();
        rows_ = std::move(rows);
    }

    // a second reader would parse all of content.xml again to reach the other sheet
    bool ReadsSheetsInOnePass() const override { return true; }

    // Positions below 1 are an error, while those past the sheet limits, and cells that are not
    // stored, read as empty text.
    std::string CellText(int row, int column) override
    {
        OdsSheetRows& rows = SelectedRows();
        if (row < 1 || column < 1)
            throw Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(column), Place());
        if (row > kMaxSheetRows || column > kMaxSheetColumns)
            return {};
        const OdsCell* cell = nullptr;
        try {
            cell = rows.Find(row, column);
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        std::string text;
        if (cell != nullptr)
            TextOf(*cell, row, column, text);
        return text;
    }

    // the row is loaded once and its cells, in column order, walked along the line
    void LineTexts(int row, int firstColumn, std::span<std::string> texts) override
    {
        // Kept outside the try so that the handler knows how far the line got: texts before i stay
        // as read, those from i on are cleared.
        std::size_t i = 0;
        try {
            if (texts.empty())
                return;
            OdsSheetRows& rows = SelectedRows();
            if (row < 1 || firstColumn < 1)
                throw Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(firstColumn),
                            Place());
            // Stays empty when the row or first column is past the limits or LoadRowFrom gives
            // another row's number; the loop then clears the texts one by one.
            std::span<const OdsCell> cells;
            if (row <= kMaxSheetRows && firstColumn <= kMaxSheetColumns) {
                try {
                    if (rows.LoadRowFrom(row) == row)
                        cells = rows.LoadedCells();
                } catch (const ReadError& error) {
                    Rethrow(error, {});
                }
            }
            // Moves forward only, since the columns asked for rise with i. For a cell at column 3
            // with count 4, columns 3 to 6 take its text; at column 7, 7 - 3 >= 4 and the walk
            // goes on. Testing cell->column <= column first keeps the unsigned difference from
            // wrapping.
            auto cell = cells.begin();
            for (; i < texts.size(); ++i) {
                const auto column = static_cast<std::uint32_t>(firstColumn) + static_cast<std::uint32_t>(i);
                // a cell stands for `count` equal cells from its column on
                while (cell != cells.end() && cell->column <= column && column - cell->column >= cell->count)
                    ++cell;
                if (cell != cells.end() && cell->column <= column)
                    TextOf(*cell, row, static_cast<int>(column), texts[i]);
                else
                    texts[i].clear();
            }
        } catch (...) {
            ClearTextsFrom(texts, i);
            throw;
        }
    }

    int NextStoredRow(int row) override
    {
        OdsSheetRows& rows = SelectedRows();
        try {
            return rows.LoadRowFrom(std::max(row, 1));
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
    }

    // Lists repeated cells one by one: a cell at column 5 with count 3 gives 5, 6 and 7. A row
    // below 1 gives an empty list, where CellText would throw.
    std::vector<int> StoredColumns(int row) override
    {
        OdsSheetRows& rows = SelectedRows();
        std::vector<int> columns;
        try {
            if (row < 1 || rows.LoadRowFrom(row) != row)
                return columns;
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        for (const OdsCell& cell : rows.LoadedCells())
            for (std::uint32_t i = 0; i < cell.count; ++i)
                columns.push_back(static_cast<int>(cell.column + i));
        return columns;
    }

private:
    // Asking for cells before a successful SelectSheet ends here with an error instead of reading
    // through a null rows_.
    OdsSheetRows& SelectedRows()
    {
        if (!rows_)
            throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
        return *rows_;
    }

    // the cell's text, written over `out`
    void TextOf(const OdsCell& cell, int row, int column, std::string& out) const
    {
        // At most 64 bytes of an error value and 32 of a misfit value are quoted, so that a long
        // one does not fill the message.
        const std::string_view raw = rows_->Value(cell);
        if (cell.kind == OdsCellKind::ErrorValue)
            // an error value is the workbook's content, not damage to the file
            throw CellErrorValue(std::string(raw.substr(0, 64)), ErrorPlace{{}, sheetName_, CellName(row, column)});
        // a value that does not fit its kind leaves the kind's name
        if (!OdsValueText(cell.kind, raw, format_, out))
            throw ReadError(ReadErrorKind::BadRecord, "not a " + out + ": \"" + std::string(raw.substr(0, 32)) + "\"",
                            Place(CellName(row, column)));
    }

    ErrorPlace Place(std::string cell = {}) const
    {
        return ErrorPlace{package_.fileName(), sheetName_, std::move(cell)};
    }

    [[noreturn]] void Rethrow(const ReadError& error, std::string cell) const
    {
        throw error.At(Place(std::move(cell)));
    }

    // Must stand before package_, which may view it: members are built in this order and destroyed
    // in reverse. Empty when the workbook was opened from an archive.
    std::string data_;
    ZipPackage package_;
    NumberFormat format_;
    PackageLimits limits_;
    // Unset until the names are known, from SheetNames or from a search for a sheet that is not
    // there; mutable for the const SheetNames.
    mutable std::optional<std::vector<std::string>> names_;
    std::string sheetName_;
    // Null while no sheet is selected. Declared after package_, from which it is made, so it is
    // destroyed first.
    std::unique_ptr<OdsSheetRows> rows_;
};

}  // namespace

PackageLimits OdsLimits()
{
    PackageLimits limits;
    // Leaves room above the roughly 25 times that content.xml inflates; the other limits keep
    // their defaults.
    limits.workbookRatio = 64;
    return limits;
}

std::unique_ptr<Workbook> OpenOdsWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                    PackageLimits limits)
{
    return std::make_unique<OdsWorkbook>(std::move(data), std::move(displayName), format, limits);
}

std::unique_ptr<Workbook> OpenOdsWorkbookFile(const std::string& path, NumberFormat format, PackageLimits limits,
                                              std::stop_token stop)
{
    return std::make_unique<OdsWorkbook>(OpenZipArchiveFile(path), format, limits, std::move(stop));
}

std::unique_ptr<Workbook> OpenOdsWorkbook(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    return OpenOdsWorkbookFile(path.string(), format, OdsLimits(), std::move(stop));
}

std::unique_ptr<Workbook> OpenOdsWorkbook(ZipArchive archive, NumberFormat format, std::stop_token stop)
{
    return std::make_unique<OdsWorkbook>(std::move(archive), format, OdsLimits(), std::move(stop));
}

}  // namespace somvara
