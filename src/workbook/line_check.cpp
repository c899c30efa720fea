/*
 * Turns the lines of a sheet into findings for the check report. LineTexts.Read takes in a line's
 * cells, and its trimmed texts and cached amounts then serve the checks. For a line, either
 * NamelessLine or NamedLine is called, the latter once the reader has appended or summed the line;
 * SheetEnd comes last and sums up the counters the two have kept. The checks follow the reader's
 * choice of amount, so that a warning can say which sums are left out.
 */
#include "workbook/line_check.h"

#include <algorithm>
#include <optional>

#include "declaration/amount.h"
#include "declaration/text.h"
#include "workbook/amount_diagnosis.h"
#include "workbook/cell_name.h"
#include "workbook/personal_code.h"
#include "workbook/type_code.h"

namespace somvara {
namespace {

constexpr int kAmountCases = 4;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

// Gives the reasons and the probable meaning just when DiagnoseAmountText finds them; the guessed
// amount is rounded to cents before it is shown.
std::string NotANumberText(std::string_view text, NumberFormat format)
{
    const AmountDiagnosis diagnosis = DiagnoseAmountText(text, format);
    std::string out = Quoted(text) + " nėra skaičius";
    if (!diagnosis.reasons.empty())
        out += " (" + diagnosis.reasons + ")";
    out += " – laikoma 0";
    if (diagnosis.meant)
        out += "; turbūt turėta omenyje " + FormatAmount(MyRoundTo(*diagnosis.meant, 2), format);
    return out + ".";
}

}  // namespace

// The identifier stays a whole range because any of its columns may hold the code, while for the
// amounts the first column is enough: case k lies at amountFirst + 2 * k, with its type code one
// column to the right.
CheckedColumns::CheckedColumns(const Annex& annex)
    : name(annex.NameColumn()),
      identifier(annex.ColumnsOf(FromSheet::FirstFilled)),
      amountFirst(annex.ColumnsOf(FromSheet::ChosenAmount).first),
      secondAmount(annex.ColumnsOf(FromSheet::AmountBesideChosen).first)
{
}

// Has to be constructed before the reader appends this sheet's first row: the list's size at this
// moment is what separates earlier rows from this sheet's own in NoteSummed.
LineCheck::LineCheck(std::string sheet, const Annex& annex, NumberFormat format, const TEilutes& list,
                     CheckReport& report)
    : sheet_(std::move(sheet)), columns_(annex), format_(format), report_(report), rowsBefore_(list.size())
{
    report_.BeginSheet();
}

void LineTexts::Read(std::span<const LineCell> cells)
{
    // Just a view is kept, so the caller's cells must stay alive and unchanged for as long as this
    // line's texts are used.
    cells_ = cells;
    // On the first call there is no state to reuse, so every cell is processed whatever its
    // `changed` flag says. Later lines should bring the same columns, since a state is matched to
    // its cell by position alone.
    const bool first = states_.empty();
    states_.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].changed && !first)
            continue;  // the same text as above: its trimming and its amount hold
        CellState& state = states_[i];
        ++state.version;
        const std::string_view text = cells[i].text;
        const std::string_view trimmed = Trim(text);
        // Stored as an offset, not a pointer, so it still holds when an unchanged text lies
        // elsewhere on the next line. For "  12,50 " trimmed to "12,50" it is 2, with length 5. An
        // empty result gets 0, as its data pointer need not point into `text`.
        state.trimFrom = trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - text.data());
        state.trimLength = trimmed.size();
        // Without this, AmountAt would go on returning the amount of the previous text.
        state.amountKnown = false;
    }
}

// Parses on the first request and keeps the result until Read sees a changed text. The returned
// reference is to that cached state, so use it before the next Read.
const LineTexts::Amount& LineTexts::AmountAt(std::size_t i)
{
    CellState& state = states_[i];
    if (!state.amountKnown) {
        const std::string_view text = TextAt(i);
        // most cells of a line are empty: no number, counted as 0
        state.amount.parsed = text.empty() ? std::nullopt : TryParseAmount(text, format_);
        state.amount.rounded = state.amount.parsed ? MyRoundTo(*state.amount.parsed, 2) : 0.0;
        state.amountKnown = true;
    }
    return state.amount;
}

// the text is made only for a finding that is kept: a sheet of slips costs a count each
template <typename MakeText>
void LineCheck::Report(FindingKind kind, int row, int column, MakeText makeText)
{
    // `makeText` runs inside this call or not at all, which is why the callers' lambdas may
    // capture their locals by reference.
    if (!report_.Keeps(kind)) {
        report_.Skip(kind);
        return;
    }
    report_.Add(Finding{kind, sheet_, row, column > 0 ? CellName(row, column) : std::string(), makeText()});
}

void LineCheck::NamelessLine(int row, LineTexts& cells)
{
    // 0 means no line yet. Nameless lines count here too, so the range in the summary starts at
    // the first line read, named or not.
    if (firstRow_ == 0)
        firstRow_ = row;
    bool anything = false;
    for (int column = columns_.identifier.first; column <= columns_.identifier.last && !anything; ++column)
        anything = !cells.Text(column).empty();
    // an amount counts unless it is empty or zero, as formulas of an unfilled template give
    for (int k = 0; k <= kAmountCases && !anything; ++k) {
        const int column = k < kAmountCases ? columns_.amountFirst + 2 * k : columns_.secondAmount;
        if (cells.Text(column).empty())
            continue;
        const std::optional<double>& amount = cells.AmountOf(column).parsed;
        // A text that is no number counts as something filled in, since it may be a mistyped
        // amount.
        anything = !amount || *amount != 0;
    }
    if (anything)
        Report(FindingKind::Warning, row, columns_.name,
               [] { return std::string("Eilutė be vardo praleista, nors joje yra suma ar kodas."); });
}

void LineCheck::NamedLine(int row, LineTexts& cells, std::optional<std::size_t> summedInto)
{
    if (firstRow_ == 0)
        firstRow_ = row;
    ++namedLines_;
    CheckIdentifier(row, cells);
    CheckAmounts(row, cells);
    if (summedInto) {
        ++summedLines_;
        NoteSummed(row, *summedInto);
    } else {
        // Only appended lines are recorded, so entry i is the sheet row behind list row
        // rowsBefore_ + i. Recording a summed line as well would shift every later entry.
        sheetRowOfAppended_.push_back(row);
    }
}

void LineCheck::CheckIdentifier(int row, const LineTexts& cells)
{
    for (int column = columns_.identifier.first; column <= columns_.identifier.last; ++column) {
        const std::string_view id = cells.Text(column);
        if (id.empty())
            continue;
        // the finding's text is made only for a finding that is kept
        if (LooksLikePersonalCode(id) && !PersonalCodeIsSound(id))
            Report(FindingKind::Warning, row, column, [&] { return PersonalCodeProblem(id).value_or(std::string()); });
        // The first filled cell settles it, sound or not; cells to its right are not looked at.
        return;
    }
    Report(FindingKind::Warning, row, columns_.identifier.first,
           [] { return std::string("Nenurodytas gavėjo kodas (identifikatorius)."); });
}

// Follows the rule that the first positive amount counts. With -5, 0, 100 and 20 in the four
// cases, -5 is reported as negative, 0 passes silently, 100 is chosen and 20 is reported as left
// out.
void LineCheck::CheckAmounts(int row, LineTexts& cells)
{
    int chosen = 0;  // column of the amount that counts
    for (int k = 0; k < kAmountCases; ++k) {
        const int column = columns_.amountFirst + 2 * k;
        const std::string_view text = cells.Text(column);
        if (text.empty())
            continue;
        const LineTexts::Amount& parsed = cells.AmountOf(column);
        if (!parsed.parsed) {
            Report(FindingKind::Warning, row, column, [&] { return "Suma " + NotANumberText(text, format_); });
            continue;
        }
        // The sign is judged after rounding, so 0.004 becomes 0 and is neither chosen nor reported
        // as left out.
        const double amount = parsed.rounded;
        if (amount < 0) {
            Report(FindingKind::Warning, row, column, [&] {
                return "Neigiama suma " + FormatAmount(amount, format_) +
                       " neįtraukiama: skaičiuojamos tik teigiamos sumos.";
            });
        } else if (amount > 0 && chosen != 0) {
            Report(FindingKind::Warning, row, column, [&] {
                return "Suma " + FormatAmount(amount, format_) + " neįtraukiama: eilutėje skaičiuojama tik " +
                       "pirmoji teigiama suma (" + CellName(row, chosen) + ").";
            });
        } else if (amount > 0) {
            chosen = column;
        }
    }
    if (chosen == 0) {
        Report(FindingKind::Warning, row, columns_.amountFirst,
               [] { return std::string("Eilutėje nėra teigiamos sumos – įrašoma su 0."); });
        // With no chosen amount there is no type code column to check, and the second amount is
        // not examined either.
        return;
    }
    CheckTypeCode(row, chosen + 1, cells.Text(chosen + 1));
    const std::string_view second = cells.Text(columns_.secondAmount);
    if (!second.empty() && !cells.AmountOf(columns_.secondAmount).parsed)
        Report(FindingKind::Warning, row, columns_.secondAmount,
               [&] { return "Antroji suma " + NotANumberText(second, format_); });
}

void LineCheck::CheckTypeCode(int row, int column, std::string_view code)
{
    if (code.empty()) {
        Report(FindingKind::Warning, row, column, [] { return std::string("Nenurodytas pajamų rūšies kodas."); });
        return;
    }
    // one or two digits, as nearly every code is, are written as two digits
    if ((code.size() == 1 || code.size() == 2) && IsAsciiDigit(code.front()) && IsAsciiDigit(code.back()))
        return;
    // Longer or odd codes are judged by what would be written: if DeclaredTypeCode makes two
    // digits of them, there is no finding.
    const TypeCode declared = DeclaredTypeCode(code);
    const std::string& written = declared.code;
    if (written.size() == 2 && IsAsciiDigit(written[0]) && IsAsciiDigit(written[1]))
        return;
    Report(FindingKind::Warning, row, column, [&] {
        return "Pajamų rūšies kodas " + Quoted(code) + " netinka: turi būti vienas ar du skaitmenys (įrašoma " +
               Quoted(written) + ").";
    });
}

void LineCheck::NoteSummed(int row, std::size_t summedInto)
{
    Report(FindingKind::Note, row, columns_.name, [&] {
        std::string into;
        // With rowsBefore_ 3 and sheet rows 12, 13 and 15 appended, summedInto 4 gives entry 1,
        // sheet row 13. The first comparison keeps the unsigned subtraction from wrapping for a
        // row that was in the list before this sheet.
        if (summedInto >= rowsBefore_ && summedInto - rowsBefore_ < sheetRowOfAppended_.size())
            into = "su " + std::to_string(sheetRowOfAppended_[summedInto - rowsBefore_]) + " eilute";
        else
            into = "su papildomos deklaracijos eilute";
        return "Eilutė sudėta " + into + " (tas pats kodas, vardas, klasė, pajamų rūšis ir žymos).";
    });
}

void LineCheck::SheetEnd(const LinesBelowStop& below)
{
    if (below.namedRows > 0)
        report_.Add(
            Finding{FindingKind::Warning, sheet_, below.firstNamedRow, CellName(below.firstNamedRow, columns_.name),
                    "Eilutė su vardu nenuskaityta: skaitymas baigėsi " + std::to_string(below.lastRowRead) +
                        " eilutėje, po 10 eilučių be vardo iš eilės. Žemiau iki " +
                        std::to_string(below.lastRowSearched) +
                        " eilutės rasta nenuskaitytų eilučių su vardu: " + std::to_string(below.namedRows) + "."},
            true);
    // A summed line adds to an existing row and makes none of its own: 12 named lines with 2
    // summed give 10 rows.
    const int rowsWritten = namedLines_ - summedLines_;
    report_.Add(Finding{FindingKind::Note,
                        sheet_,
                        0,
                        {},
                        "Perskaitytos " + std::to_string(firstRow_) + "–" + std::to_string(below.lastRowRead) +
                            " eilutės: eilučių su vardu " + std::to_string(namedLines_) +
                            ", deklaracijos eilučių įrašyta " + std::to_string(rowsWritten) +
                            ", sudėta su ankstesnėmis " + std::to_string(summedLines_) + "."});
}

void NoteMissingSheet(CheckReport& report, const std::string& sheet)
{
    // Row 0 and an empty cell name mark a finding about the sheet as a whole, as in the SheetEnd
    // summary.
    report.Add(Finding{FindingKind::Note,
                       sheet,
                       0,
                       {},
                       "Darbaknygėje nėra lapo " + Quoted(sheet) + " – jo eilučių deklaracijoje nebus."});
}

}  // namespace somvara
