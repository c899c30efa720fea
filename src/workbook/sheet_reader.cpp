#include "workbook/sheet_reader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/amount.h"
#include "declaration/annex.h"
#include "declaration/cents.h"
#include "declaration/error.h"
#include "declaration/text.h"
#include "workbook/cell_name.h"
#include "workbook/line_check.h"
#include "workbook/sheet_lines.h"
#include "workbook/type_code.h"

namespace somvara {
namespace {

// The annex a sheet fills and the list rules it is summed by.
struct SheetLayout {
    const Annex& annex;
    bool (*merge)(TEilutes&, const TEilute&, const RowCents&, NumberFormat);
    void (*append)(TEilutes&, const TEilute&, const RowCents&, NumberFormat);
};

const SheetLayout kLayoutL{kAnnexL, MergeRowL, AppendRowL};
const SheetLayout kLayoutU{kAnnexU, MergeRowU, AppendRowU};

// The four amount and code column pairs, in the order they are tried.
struct AmountCase {
    const char* classLetter;
    const char* nMark;
};
constexpr std::array<AmountCase, 4> kCases{{{"A", ""}, {"B", ""}, {"A", "N"}, {"B", "N"}}};

// The amount that counts: the first positive one of the four pairs.
struct ChosenAmount {
    const AmountCase* amountCase;
    double amount;
    TypeCode code;
};

template <typename Cell>
std::optional<ChosenAmount> ChooseAmount(ColumnRange pairs, const Cell& cell, NumberFormat format)
{
    for (std::size_t k = 0; k < kCases.size(); ++k) {
        const int amountColumn = pairs.first + 2 * static_cast<int>(k);
        const double amount = CellAmount(cell(amountColumn), format);
        if (amount > 0)
            return ChosenAmount{&kCases[k], amount, DeclaredTypeCode(cell(amountColumn + 1))};
    }
    return std::nullopt;
}

// The first non-empty cell of a group and its place in it, from 1; 0 when all are empty.
template <typename Cell>
int FirstFilled(ColumnRange group, const Cell& cell)
{
    for (int column = group.first; column <= group.last; ++column)
        if (!cell(column).empty())
            return column - group.first + 1;
    return 0;
}

// An amount slot takes the amount as cents, and as text only when it is too large for them.
void FillAmount(std::string& slot, std::int64_t& cents, double amount, NumberFormat format)
{
    cents = CentsOfAmount(amount);
    if (cents == kNoCents)
        slot = FormatAmount(amount, format);
}

std::int64_t& CentsOf(RowCents& cents, Slot slot)
{
    for (std::size_t k = 0; k < kAmountSlots.size(); ++k)
        if (kAmountSlots[k] == slot)
            return cents.cents[k];
    throw Error("not an amount slot");
}

// Fills one slot of a named line's row as the annex table says.
template <typename Cell>
void Fill(std::string& slot, RowCents& cents, const SlotField& field, const Cell& cell, const std::string& escapedName,
          int filledPlace, const std::optional<ChosenAmount>& chosen, NumberFormat format)
{
    switch (field.from) {
    case FromSheet::Name: slot = escapedName; break;
    case FromSheet::FirstFilled:
        if (filledPlace != 0)
            EscapeForDocument(cell(field.firstColumn + filledPlace - 1), slot);
        break;
    case FromSheet::PlaceOfFirstFilled:
        if (filledPlace != 0)
            slot = std::to_string(filledPlace);
        break;
    case FromSheet::ChosenClass:
        if (chosen)
            slot = chosen->amountCase->classLetter;
        break;
    case FromSheet::ChosenCode:
        if (chosen)
            EscapeForDocument(chosen->code.code, slot);
        break;
    case FromSheet::ChosenNMark:
        if (chosen)
            slot = chosen->amountCase->nMark;
        break;
    case FromSheet::ChosenDMark:
        if (chosen)
            slot = chosen->code.dMark ? "D" : "";
        break;
    case FromSheet::ChosenAmount:
        if (chosen)
            FillAmount(slot, CentsOf(cents, field.slot), chosen->amount, format);
        else
            slot = "0";
        break;
    case FromSheet::TextOrZero:
        if (chosen) {
            const std::string_view text = cell(field.firstColumn);
            if (text.empty())
                slot = "0";
            else
                EscapeForDocument(text, slot);
        }
        break;
    case FromSheet::AmountBesideChosen:
        if (chosen)
            FillAmount(slot, CentsOf(cents, field.slot), CellAmount(cell(field.firstColumn), format), format);
        else
            slot = "0";
        break;
    case FromSheet::Text: EscapeForDocument(cell(field.firstColumn), slot); break;
    }
}

// What a row adds to the declaration besides its texts: a field line for each slot.
constexpr std::uint64_t kRowMarkupBytes = 14 * 32;

std::uint64_t DeclarationBytes(const TEilute& row, const RowCents& cents, NumberFormat format)
{
    std::uint64_t bytes = kRowMarkupBytes;
    for (const std::string& text : row.slots)
        bytes += text.size();
    for (const std::int64_t c : cents.cents)
        if (c != kNoCents)
            bytes += FormatCents(c, format.decimalSeparator).length;
    return bytes;
}

// Cleans the cells of a line that are asked for, keeping the previous line's cleaning
// where a cell holds the text the cell above held: a long text repeated down a column is
// cleaned once, and a cell no slot takes is not cleaned at all. The name, upper-cased and
// escaped for the document, is made once for its text too.
class LineCleaner {
public:
    void Read(std::span<const LineCell> cells)
    {
        cells_ = cells;
        states_.resize(cells.size());
        raw_.resize(cells.size());
        cleaned_.resize(cells.size());
        views_.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            raw_[i] = cells[i].text;
            if (cells[i].changed)
                states_[i].stale = true;
            else if (!states_[i].stale && !states_[i].cleanedHeld)
                views_[i] = cells[i].text;  // the same text, held by this line now
        }
        if (states_[0].stale) {
            name_ = UpperAscii(Trim(Cleaned(0)));
            escapedName_ = EscapeForDocument(name_);
        }
    }

    // the cell's text fit for a document line
    std::string_view Cleaned(std::size_t i)
    {
        CellState& state = states_[i];
        if (state.stale) {
            state.stale = false;
            const std::string_view text = cells_[i].text;
            state.cleanedHeld = NeedsCleaning(text);
            if (state.cleanedHeld) {
                cleaned_[i] = CleanText(text);
                views_[i] = cleaned_[i];
            } else {
                views_[i] = text;
            }
        }
        return views_[i];
    }

    // the line's texts as they were read
    std::span<const std::string_view> Raw() const { return raw_; }
    // the first cell's text as a name, and as the document holds it
    const std::string& Name() const { return name_; }
    const std::string& EscapedName() const { return escapedName_; }

private:
    std::string name_;
    std::string escapedName_;
    std::span<const LineCell> cells_;
    struct CellState {
        bool stale = true;         // the cell's text changed since it was last cleaned
        bool cleanedHeld = false;  // its cleaning is held in cleaned_
    };

    std::vector<CellState> states_;
    std::vector<std::string_view> raw_;
    std::vector<std::string> cleaned_;
    std::vector<std::string_view> views_;  // into cleaned_ or the line's text itself
};

void ReadSheetOnce(const SheetLayout& layout, OpenedWorkbook& workbook, int sheetNumber, TEilutes& list,
                   NumberFormat format, const LineProgress& progress, CheckReport* report, std::uint64_t& spent)
{
    const Annex& annex = layout.annex;
    const int nameColumn = annex.NameColumn();
    const ColumnRange idGroup = annex.ColumnsOf(FromSheet::FirstFilled);
    const ColumnRange pairs = annex.ColumnsOf(FromSheet::ChosenAmount);
    workbook.SelectSheet(sheetNumber);
    std::optional<LineCheck> check;
    if (report)
        check.emplace(SheetNames(sheetNumber), annex, format, list, *report);
    // every column is read for every line, so an error cell never goes unnoticed
    SheetLines lines(workbook, nameColumn, annex.LastColumn(), check ? kRowsCheckedBelowTheEnd : 0);
    int r = 0;
    std::span<const LineCell> shared;
    LineCleaner cleaner;
    TEilute row;
    DeclarationBudget* budget = workbook.Budget().get();
    const std::string sheetName = SheetNames(sheetNumber);
    while (lines.Next(r, shared)) {
        if (progress)
            progress(r - kFirstLineRow + 1);
        // a line break or a character XML forbids would break the document's one-field lines
        cleaner.Read(shared);
        const std::span<const std::string_view> cells = cleaner.Raw();
        auto cell = [&](int c) { return Trim(cleaner.Cleaned(static_cast<std::size_t>(c - nameColumn))); };

        if (cleaner.Name().empty()) {
            if (check)
                check->NamelessLine(r, cells);
            continue;
        }

        // the row's texts keep their storage from line to line
        for (std::string& slot : row.slots)
            slot.clear();
        RowCents cents;
        const int filledPlace = FirstFilled(idGroup, cell);
        const std::optional<ChosenAmount> chosen = ChooseAmount(pairs, cell, format);
        // the slots a merge keeps from the row already in the list are filled only for a new row
        auto fill = [&](bool kept) {
            for (const SlotField& field : annex.slots)
                if ((MergeRole(field.slot) == InMerge::Kept) == kept)
                    Fill(row.slot(field.slot), cents, field, cell, cleaner.EscapedName(), filledPlace, chosen, format);
        };
        fill(false);

        const bool summed = layout.merge(list, row, cents, format);
        if (!summed) {
            fill(true);
            if (budget) {
                const std::uint64_t bytes = DeclarationBytes(row, cents, format);
                budget->Spend(bytes, sheetName, CellName(r, nameColumn));
                spent += bytes;
            }
            layout.append(list, row, cents, format);
        }
        if (check)
            check->NamedLine(r, cells, row, summed);
    }
    if (check)
        check->SheetEnd(lines.Below());
}

void ReadSheet(const SheetLayout& layout, OpenedWorkbook& workbook, int sheetNumber, TEilutes& list,
               NumberFormat format, const LineProgress& progress, CheckReport* report)
{
    // a sheet found stored out of order below lines already summed is read once more, in order
    const TEilutes listBefore = list;
    const std::optional<CheckReport> reportBefore = report ? std::optional(*report) : std::nullopt;
    std::uint64_t spent = 0;
    try {
        ReadSheetOnce(layout, workbook, sheetNumber, list, format, progress, report, spent);
    } catch (const SheetRowsReordered&) {
        list = listBefore;
        if (report)
            *report = *reportBefore;
        if (workbook.Budget())
            workbook.Budget()->GiveBack(spent);
        spent = 0;
        ReadSheetOnce(layout, workbook, sheetNumber, list, format, progress, report, spent);
    }
}

}  // namespace

void ReadSheetL(OpenedWorkbook& workbook, TEilutes& EilutesL, NumberFormat format, const LineProgress& progress,
                CheckReport* check)
{
    ReadSheet(kLayoutL, workbook, 1, EilutesL, format, progress, check);
}

void ReadSheetU(OpenedWorkbook& workbook, TEilutes& EilutesU, NumberFormat format, const LineProgress& progress,
                CheckReport* check)
{
    ReadSheet(kLayoutU, workbook, 2, EilutesU, format, progress, check);
}

}  // namespace somvara
