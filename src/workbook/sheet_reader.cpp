#include "workbook/sheet_reader.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/amount.h"
#include "declaration/text.h"
#include "workbook/line_check.h"
#include "workbook/sheet_lines.h"

namespace somvara {
namespace {

// Where the two sheets keep their columns; everything else is read the same way.
struct SheetLayout {
    int extraFirst;  // first column of the texts that go to slots 11..14
    int extraCount;  // 0 or 4
    int idFirst;     // identifier group: the first non-empty cell wins, its place is the kind
    int idCount;
    int amountFirst;  // four amount/code column pairs, cases 1 to 4
    int slot9Column;
    int secondAmountColumn;
    bool (*merge)(TEilutes&, const TEilute&, NumberFormat);
    void (*append)(TEilutes&, const TEilute&);
};

constexpr SheetLayout kLayoutL{0, 0, 3, 5, 8, 16, 17, MergeRowL, AppendRowL};
constexpr SheetLayout kLayoutU{3, 4, 7, 6, 13, 21, 22, MergeRowU, AppendRowU};

constexpr int kNameColumn = 2;

struct AmountCase {
    const char* classLetter;
    const char* nMark;
};
constexpr std::array<AmountCase, 4> kCases{{{"A", ""}, {"B", ""}, {"A", "N"}, {"B", "N"}}};

// Bytes taken by the first `count` characters of a UTF-8 text.
std::size_t Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return i;
}

// One character gets a leading "0"; three characters are cut to two and marked "D".
void ApplyCodeRule(std::string_view cell, std::string& code, std::string& dMark)
{
    code.assign(cell);
    if (Utf8Length(code) == 1)
        code.insert(0, "0");
    dMark.clear();
    if (Utf8Length(code) == 3) {
        code.resize(Utf8Prefix(code, 2));
        // "1 2" cut to "1 ": a document cannot carry the blank back, so it goes now
        code.resize(Trim(code).size());
        dMark = "D";
    }
}

void ReadSheetOnce(const SheetLayout& layout, OpenedWorkbook& workbook, int sheetNumber, TEilutes& list,
                   NumberFormat format, const LineProgress& progress, CheckReport* report)
{
    workbook.SelectSheet(sheetNumber);
    std::optional<LineCheck> check;
    if (report)
        check.emplace(
            SheetNames(sheetNumber),
            CheckedColumns{kNameColumn, layout.idFirst, layout.idCount, layout.amountFirst, layout.secondAmountColumn},
            format, list, *report);
    // every column is read for every line, so an error cell never goes unnoticed
    SheetLines lines(workbook, kNameColumn, layout.secondAmountColumn, check ? kRowsCheckedBelowTheEnd : 0);
    std::string code;
    std::string dMark;
    int r = 0;
    std::span<const std::string> cells;
    std::vector<std::string> cleaned;
    while (lines.Next(r, cells)) {
        if (progress)
            progress(r - kFirstLineRow + 1);
        // a line break or a character XML forbids would break the document's one-field lines
        cleaned.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            cleaned[i] = CleanText(cells[i]);
        auto cell = [&](int c) { return Trim(cleaned[static_cast<std::size_t>(c - kNameColumn)]); };

        const std::string name = UpperAscii(cell(kNameColumn));
        if (name.empty()) {
            if (check)
                check->NamelessLine(r, cells);
            continue;
        }

        TEilute row;
        row.slot(3) = EscapeForDocument(name);
        for (int i = 0; i < layout.idCount; ++i) {
            const std::string_view id = cell(layout.idFirst + i);
            if (!id.empty()) {
                row.slot(1) = EscapeForDocument(id);
                row.slot(2) = std::to_string(i + 1);
                break;
            }
        }
        row.slot(8) = "0";
        row.slot(10) = "0";
        for (std::size_t k = 0; k < kCases.size(); ++k) {
            const int amountColumn = layout.amountFirst + 2 * static_cast<int>(k);
            const double amount = CellAmount(cell(amountColumn), format);
            if (!(amount > 0))
                continue;
            ApplyCodeRule(cell(amountColumn + 1), code, dMark);
            row.slot(4) = kCases[k].classLetter;
            row.slot(5) = EscapeForDocument(code);
            row.slot(6) = kCases[k].nMark;
            row.slot(7) = dMark;
            row.slot(8) = FormatAmount(amount, format);
            const std::string_view slot9 = cell(layout.slot9Column);
            row.slot(9) = slot9.empty() ? std::string("0") : EscapeForDocument(slot9);
            row.slot(10) = FormatAmount(CellAmount(cell(layout.secondAmountColumn), format), format);
            break;
        }
        for (int i = 0; i < layout.extraCount; ++i)
            row.slot(11 + i) = EscapeForDocument(cell(layout.extraFirst + i));

        const bool summed = layout.merge(list, row, format);
        if (!summed)
            layout.append(list, row);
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
    try {
        ReadSheetOnce(layout, workbook, sheetNumber, list, format, progress, report);
    } catch (const SheetRowsReordered&) {
        list = listBefore;
        if (report)
            *report = *reportBefore;
        ReadSheetOnce(layout, workbook, sheetNumber, list, format, progress, report);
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
