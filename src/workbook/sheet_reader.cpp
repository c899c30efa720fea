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
#include "workbook/type_code.h"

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

void ReadSheetOnce(const SheetLayout& layout, ExcelApp& excel, int sheetNumber, TEilutes& list, NumberFormat format,
                   const LineProgress& progress, CheckReport* report)
{
    excel.SelectSheet(sheetNumber);
    std::optional<LineCheck> check;
    if (report)
        check.emplace(
            SheetNames(sheetNumber),
            CheckedColumns{kNameColumn, layout.idFirst, layout.idCount, layout.amountFirst, layout.secondAmountColumn},
            format, list, *report);
    // every column is read for every line, so an error cell never goes unnoticed
    SheetLines lines(excel, kNameColumn, layout.secondAmountColumn, check ? kRowsCheckedBelowTheEnd : 0);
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
            const TypeCode code = DeclaredTypeCode(cell(amountColumn + 1));
            row.slot(4) = kCases[k].classLetter;
            row.slot(5) = EscapeForDocument(code.code);
            row.slot(6) = kCases[k].nMark;
            row.slot(7) = code.dMark ? "D" : "";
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

void ReadSheet(const SheetLayout& layout, ExcelApp& excel, int sheetNumber, TEilutes& list, NumberFormat format,
               const LineProgress& progress, CheckReport* report)
{
    // a sheet found stored out of order below lines already summed is read once more, in order
    const TEilutes listBefore = list;
    const std::optional<CheckReport> reportBefore = report ? std::optional(*report) : std::nullopt;
    try {
        ReadSheetOnce(layout, excel, sheetNumber, list, format, progress, report);
    } catch (const SheetRowsReordered&) {
        list = listBefore;
        if (report)
            *report = *reportBefore;
        ReadSheetOnce(layout, excel, sheetNumber, list, format, progress, report);
    }
}

}  // namespace

void ReadSheetL(ExcelApp& excel, int& sheetNumber, TEilutes& EilutesL, NumberFormat format,
                const LineProgress& progress, CheckReport* check)
{
    ReadSheet(kLayoutL, excel, sheetNumber, EilutesL, format, progress, check);
}

void ReadSheetU(ExcelApp& excel, int& sheetNumber, TEilutes& EilutesU, NumberFormat format,
                const LineProgress& progress, CheckReport* check)
{
    ReadSheet(kLayoutU, excel, sheetNumber, EilutesU, format, progress, check);
}

}  // namespace somvara
