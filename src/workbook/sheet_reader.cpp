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

// The four amount and code column pairs, in the order they are tried.
struct AmountCase {
    std::string_view classLetter;
    std::string_view nMark;
};
constexpr std::array<AmountCase, 4> kCases{{{"A", ""}, {"B", ""}, {"A", "N"}, {"B", "N"}}};

// slot texts of the reader's own: the zero of a missing amount or rate, the mark of a cut code
constexpr std::string_view kZero = "0";
constexpr std::string_view kDMark = "D";

// The amount that counts: the first positive one of the four pairs.
struct ChosenAmount {
    const AmountCase* amountCase;
    double amount;
    TypeCode code;
};

template <typename Cell, typename CellAmount>
std::optional<ChosenAmount> ChooseAmount(ColumnRange pairs, const Cell& cell, const CellAmount& cellAmount)
{
    for (std::size_t k = 0; k < kCases.size(); ++k) {
        const int amountColumn = pairs.first + 2 * static_cast<int>(k);
        const double amount = cellAmount(amountColumn);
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
template <typename Cell, typename CellAmount>
void Fill(std::string& slot, RowCents& cents, const SlotField& field, const Cell& cell, const CellAmount& cellAmount,
          const std::string& escapedName, int filledPlace, const std::optional<ChosenAmount>& chosen,
          NumberFormat format)
{
    switch (field.from) {
    case FromSheet::Name: slot = escapedName; break;
    case FromSheet::FirstFilled:
        if (filledPlace != 0)
            EscapeForDocument(cell(field.firstColumn + filledPlace - 1), slot);
        break;
    case FromSheet::PlaceOfFirstFilled:
        if (filledPlace > 0 && filledPlace < 10)
            slot.assign(1, static_cast<char>('0' + filledPlace));
        else if (filledPlace != 0)
            slot = std::to_string(filledPlace);
        break;
    case FromSheet::ChosenClass:
        if (chosen)
            slot.assign(chosen->amountCase->classLetter);
        break;
    case FromSheet::ChosenCode:
        if (chosen)
            EscapeForDocument(chosen->code.code, slot);
        break;
    case FromSheet::ChosenNMark:
        if (chosen)
            slot.assign(chosen->amountCase->nMark);
        break;
    case FromSheet::ChosenDMark:
        if (chosen && chosen->code.dMark)
            slot.assign(kDMark);
        break;
    case FromSheet::ChosenAmount:
        if (chosen)
            FillAmount(slot, CentsOf(cents, field.slot), chosen->amount, format);
        else
            slot.assign(kZero);
        break;
    case FromSheet::TextOrZero:
        if (chosen) {
            const std::string_view text = cell(field.firstColumn);
            if (text.empty())
                slot.assign(kZero);
            else
                EscapeForDocument(text, slot);
        }
        break;
    case FromSheet::AmountBesideChosen:
        if (chosen)
            FillAmount(slot, CentsOf(cents, field.slot), cellAmount(field.firstColumn), format);
        else
            slot.assign(kZero);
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
// cleaned once, and a cell no slot takes is not cleaned at all. A text that needs no
// cleaning is the line's own, trimmed and read as an amount once for the reader and the
// check alike. The name, upper-cased and escaped for the document, is made once for its
// text too.
class LineCleaner {
public:
    explicit LineCleaner(LineTexts& texts) : texts_(texts) {}

    // after the line texts read the line
    void Read()
    {
        states_.resize(texts_.Cells().size());
        cleaned_.resize(texts_.Cells().size());
        if (states_[0].version != texts_.VersionAt(0)) {
            UpperAscii(Cleaned(0), name_);
            EscapeForDocument(name_, escapedName_);
        }
    }

    // the cell's text fit for a document line, trimmed
    std::string_view Cleaned(std::size_t i)
    {
        CellState& state = states_[i];
        if (state.version != texts_.VersionAt(i)) {
            state.version = texts_.VersionAt(i);
            const std::string_view text = texts_.Cells()[i].text;
            state.cleanedHeld = NeedsCleaning(text);
            if (state.cleanedHeld)
                cleaned_[i] = Trim(CleanText(text));
        }
        return state.cleanedHeld ? std::string_view(cleaned_[i]) : texts_.TextAt(i);
    }

    // the cleaned text as an amount, rounded to cents; 0 for a text that is no number
    double Amount(std::size_t i, NumberFormat format)
    {
        Cleaned(i);
        if (!states_[i].cleanedHeld)
            return texts_.AmountAt(i).rounded;
        return CellAmount(cleaned_[i], format);
    }

    // the first cell's text as a name, and as the document holds it
    const std::string& Name() const { return name_; }
    const std::string& EscapedName() const { return escapedName_; }

private:
    struct CellState {
        std::uint64_t version = 0;  // of the text last cleaned; none at first
        bool cleanedHeld = false;   // cleaning changed it: the cleaned text is held in cleaned_
    };

    LineTexts& texts_;
    std::string name_;
    std::string escapedName_;
    std::vector<CellState> states_;
    std::vector<std::string> cleaned_;
};

void ReadSheetOnce(const Annex& annex, OpenedWorkbook& workbook, int sheetNumber, TEilutes& list, NumberFormat format,
                   const LineProgress& progress, CheckReport* report, std::uint64_t& spent)
{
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
    LineTexts texts(nameColumn, format);
    LineCleaner cleaner(texts);
    TEilute row;
    // the slots a merge keeps from the row already in the list are filled only for a new row
    std::vector<const SlotField*> keyAndSummed;
    std::vector<const SlotField*> kept;
    for (const SlotField& field : annex.slots)
        (MergeRole(field.slot) == InMerge::Kept ? kept : keyAndSummed).push_back(&field);
    DeclarationBudget* budget = workbook.Budget().get();
    const std::string sheetName = SheetNames(sheetNumber);
    while (lines.Next(r, shared)) {
        if (progress)
            progress(r - kFirstLineRow + 1);
        texts.Read(shared);
        // a line break or a character XML forbids would break the document's one-field lines
        cleaner.Read();
        auto cell = [&](int c) { return cleaner.Cleaned(texts.Place(c)); };
        auto cellAmount = [&](int c) { return cleaner.Amount(texts.Place(c), format); };

        if (cleaner.Name().empty()) {
            if (check)
                check->NamelessLine(r, texts);
            continue;
        }

        // the row's texts keep their storage from line to line
        for (std::string& slot : row.slots)
            slot.clear();
        RowCents cents;
        const int filledPlace = FirstFilled(idGroup, cell);
        const std::optional<ChosenAmount> chosen = ChooseAmount(pairs, cell, cellAmount);
        auto fill = [&](const std::vector<const SlotField*>& fields) {
            for (const SlotField* field : fields)
                Fill(row.slot(field->slot), cents, *field, cell, cellAmount, cleaner.EscapedName(), filledPlace, chosen,
                     format);
        };
        fill(keyAndSummed);

        // the row holds only its annex's slots, so it is appended as it is
        const TEilutes::KeyPlace place = list.FindKey(row);
        if (place.equal) {
            list.SumInto(place, row, cents, format);
        } else {
            fill(kept);
            if (budget) {
                const std::uint64_t bytes = DeclarationBytes(row, cents, format);
                budget->Spend(bytes, sheetName, CellName(r, nameColumn));
                spent += bytes;
            }
            list.AppendNew(place, row, cents, format);
        }
        if (check)
            check->NamedLine(r, texts, place.equal);
    }
    if (check)
        check->SheetEnd(lines.Below());
}

void ReadSheet(const Annex& annex, OpenedWorkbook& workbook, int sheetNumber, TEilutes& list, NumberFormat format,
               const LineProgress& progress, CheckReport* report)
{
    // a sheet found stored out of order below lines already summed is read once more, in order
    const TEilutes listBefore = list;
    const std::optional<CheckReport> reportBefore = report ? std::optional(*report) : std::nullopt;
    std::uint64_t spent = 0;
    try {
        ReadSheetOnce(annex, workbook, sheetNumber, list, format, progress, report, spent);
    } catch (const SheetRowsReordered&) {
        list = listBefore;
        if (report)
            *report = *reportBefore;
        if (workbook.Budget())
            workbook.Budget()->GiveBack(spent);
        spent = 0;
        ReadSheetOnce(annex, workbook, sheetNumber, list, format, progress, report, spent);
    }
}

}  // namespace

void ReadSheetL(OpenedWorkbook& workbook, TEilutes& EilutesL, NumberFormat format, const LineProgress& progress,
                CheckReport* check)
{
    ReadSheet(kAnnexL, workbook, 1, EilutesL, format, progress, check);
}

void ReadSheetU(OpenedWorkbook& workbook, TEilutes& EilutesU, NumberFormat format, const LineProgress& progress,
                CheckReport* check)
{
    ReadSheet(kAnnexU, workbook, 2, EilutesU, format, progress, check);
}

}  // namespace somvara
