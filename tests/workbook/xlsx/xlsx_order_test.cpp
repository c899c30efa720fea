/*
 * Checks that a sheet stored out of order reads like the same cells stored in order. ReadForward
 * turns a workbook into a Reading with two forward passes, and the order cases compare the Reading
 * of a shuffled sheet with that of its ordered twin. A forward pass may end in SheetRowsReordered
 * when rows already passed turn out to be changed further down; reading again from the start must
 * then succeed. The other tests pin down when that exception comes, that ReadSheetL gives right
 * sums in spite of it, and what happens when sorting needs more memory than allowed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbook/sheet_reader.h"
#include "workbook/xlsx/workbook.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

using test::MinimalParts;

constexpr NumberFormat kComma{','};

// Cells refer to these by index: 0 in A1 is "vardas", 1 in A5 is "Petras".
const std::string kSharedStrings = "<si><t>vardas</t></si><si><t>Petras</t></si>";
// style 1 shows a date
const std::string kStyles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";

// The rows of the ordered sheet that the cases store in other orders.
const std::string kRow1 =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c><c r=\"C1\" "
    "s=\"1\"><v>45000</v></c></row>";
const std::string kRow2 =
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Jonas</t></is></c><c r=\"C2\" t=\"b\"><v>1</v></c></row>";
const std::string kRow3 = "<row r=\"3\"><c r=\"B3\" t=\"str\"><v>x_x0041_</v></c><c r=\"D3\"><v>7</v></c></row>";
// Row 4 is left out, so the ordered sheet has a gap that the walk must skip.
const std::string kRow5 = "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>1</v></c><c r=\"B5\" s=\"1\"><v>3</v></c></row>";
// Strings at namespace scope are initialised in the order written, so the row strings must stay
// above this one.
const std::string kOrdered = kRow1 + kRow2 + kRow3 + kRow5;

std::string Book(const std::string& sheetData)
{
    return test::MakeZip(MinimalParts(sheetData, kSharedStrings, kStyles));
}

struct Reading {
    std::vector<std::string> grid;  // "row,column=text" of every cell with a text
    std::vector<std::string> walk;  // the stored rows and their columns, as NextStoredRow gives them
};

// Both parts count: equal texts with a different list of stored rows or columns are still a
// difference.
bool operator==(const Reading& a, const Reading& b) { return a.grid == b.grid && a.walk == b.walk; }

// GoogleTest finds this operator through the namespace of Reading, so it must stay beside that
// type. A failure prints cells such as "1,1=vardas", a bar, then rows such as "1: 1 2 3".
std::ostream& operator<<(std::ostream& out, const Reading& reading)
{
    for (const auto& cell : reading.grid)
        out << cell << ' ';
    out << "| ";
    for (const auto& row : reading.walk)
        out << row << ' ';
    return out;
}

// Reads rows 1 to 7 forward, as the sheet readers do.
Reading ReadForward(Workbook& book)
{
    Reading reading;
    book.SelectSheet("GPM312 L");
    // The cases use rows up to 5 and columns up to D. The wider bounds let a value that strays to
    // row 6 or column E show up as an extra entry.
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 5; ++column)
            if (std::string text = book.CellText(row, column); !text.empty())
                reading.grid.push_back(std::to_string(row) + "," + std::to_string(column) + "=" + text);
    // The pass above has gone to row 7, so selecting the sheet again starts the second pass from
    // the top.
    book.SelectSheet("GPM312 L");
    // NextStoredRow gives the first stored row at or after its argument, and 0 at the end. The
    // ordered sheet gives 1, 2, 3, 5, then 0.
    for (int row = book.NextStoredRow(1); row != 0; row = book.NextStoredRow(row + 1)) {
        std::string line = std::to_string(row) + ":";
        for (const int column : book.StoredColumns(row))
            line += " " + std::to_string(column);
        reading.walk.push_back(line);
    }
    return reading;
}

struct OrderCase {
    const char* name;
    std::string stored;    // the sheet as some writer stores it
    std::string expected;  // the same cells in order
};

TEST(XlsxCellOrder, SheetsStoredOutOfOrderReadAsTheirOrderedSheet)
{
    // In the case without row numbers, the plain row follows row 1 in the file, so it is row 2
    // although row 3 was stored earlier, and its cell without a reference follows A2, so it is B2.
    // Of two values for one cell the later wins: D3 goes from 7 to 8. A later A2 that has a style
    // but no value leaves "Jonas" in place.
    const OrderCase cases[] = {
        {"rows backward", kRow5 + kRow3 + kRow2 + kRow1, kOrdered},
        {"cells backward inside a row",
         "<row r=\"1\"><c r=\"C1\" s=\"1\"><v>45000</v></c><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c>"
         "</row>" +
             kRow2 + kRow3 + kRow5,
         kOrdered},
        {"a row repeated later",
         "<row r=\"1\"><c r=\"B1\"><v>12.5</v></c></row>" + kRow2 + kRow3 + kRow5 +
             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" s=\"1\"><v>45000</v></c></row>",
         kOrdered},
        {"ordered except its last row", kRow1 + kRow3 + kRow5 + kRow2, kOrdered},
        {"a row stored between rows after it", kRow1 + kRow3 + kRow2 + kRow5, kOrdered},
        {"rows without numbers count on from the row before",
         kRow3 + kRow1 + "<row><c r=\"A2\" t=\"inlineStr\">" +
             "<is><t>Jonas</t></is></c><c t=\"b\"><v>1</v></c></row>" + kRow5,
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c><c r=\"C1\" s=\"1\"><v>45000</v></c>"
         "</row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Jonas</t></is></c><c r=\"B2\" t=\"b\"><v>1</v></c>"
         "</row>" +
             kRow3 + kRow5},
        {"a cell stored twice keeps its last value",
         kRow1 + kRow2 + kRow3 + kRow5 + "<row r=\"3\"><c r=\"D3\"><v>8</v></c></row>",
         kRow1 + kRow2 + "<row r=\"3\"><c r=\"B3\" t=\"str\"><v>x_x0041_</v></c><c r=\"D3\"><v>8</v></c></row>" +
             kRow5},
        {"a cell stored twice in its row",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\" t=\"s\"><v>0</v></c>"
         "<c r=\"B1\"><v>12.5</v></c><c r=\"C1\" s=\"1\"><v>45000</v></c></row>" +
             kRow2 + kRow3 + kRow5,
         kOrdered},
        {"a later cell without a value leaves the value", kOrdered + "<row r=\"2\"><c r=\"A2\" s=\"1\"/></row>",
         kOrdered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto orderedBook = OpenXlsxWorkbookFromMemory(Book(c.expected), "ordered.xlsx", kComma);
        const Reading expected = ReadForward(*orderedBook);
        // Two empty readings would compare equal, so this stops a case from passing without having
        // read anything.
        ASSERT_FALSE(expected.grid.empty());

        auto book = OpenXlsxWorkbookFromMemory(Book(c.stored), "stored.xlsx", kComma);
        // a read that went past rows changed further down is told so, and reads right the next time
        try {
            // If ReadForward throws, this comparison is never made; the handler reads again, and a
            // second exception there would fail the test.
            EXPECT_EQ(ReadForward(*book), expected);
        } catch (const SheetRowsReordered& reordered) {
            EXPECT_EQ(reordered.place().sheet, "GPM312 L");
            EXPECT_EQ(ReadForward(*book), expected);
        }
        // read twice, rows asked out of order too
        EXPECT_EQ(ReadForward(*book), expected);
        // Row 5 and then row 1: going back must work once the order is known.
        EXPECT_EQ(book->CellText(5, 1), "Petras");
        EXPECT_EQ(book->CellText(1, 3), "2023-03-15");
    }
}

TEST(XlsxCellOrder, RowsChangedBelowRowsAlreadyReadAreReportedOnce)
{
    auto book = OpenXlsxWorkbookFromMemory(Book(kRow1 + kRow3 + kRow5 + kRow2), "stored.xlsx", kComma);
    book->SelectSheet("GPM312 L");
    EXPECT_EQ(book->CellText(1, 1), "vardas");
    EXPECT_EQ(book->CellText(2, 1), "");  // row 2 is not reached yet: it is stored last
    EXPECT_EQ(book->CellText(3, 4), "7");
    // Row 2 was answered as empty above, though the sheet holds it further down. The exception
    // tells the caller that texts already given may be wrong.
    EXPECT_THROW(book->CellText(4, 1), SheetRowsReordered);
    // The same workbook goes on without a new SelectSheet and now gives the true row 2.
    EXPECT_EQ(book->CellText(2, 1), "Jonas");
    // the sheet is known to be out of order: choosing it again reads it in order at once
    book->SelectSheet("GPM312 L");
    EXPECT_EQ(book->CellText(1, 1), "vardas");
    EXPECT_EQ(book->CellText(2, 1), "Jonas");
    EXPECT_EQ(book->CellText(5, 1), "Petras");
}

// Puts a name in column B and an amount in column H of the row. Both go into the XML unescaped, so
// they must not hold characters such as & or <.
std::string Line(int row, const char* name, const char* amount)
{
    const std::string r = std::to_string(row);
    return "<row r=\"" + r + "\"><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>" + name + "</t></is></c><c r=\"H" + r +
           "\"><v>" + amount + "</v></c></row>";
}

TEST(XlsxCellOrder, SheetReaderReadsALineStoredLastInItsPlace)
{
    // the line of row 7 comes last: found only after the lines below it were summed
    const std::string ordered =
        Line(6, "Jonas", "1") + Line(7, "Ona", "2") + Line(8, "Jonas", "4") + Line(9, "Petras", "8");
    const std::string stored =
        Line(6, "Jonas", "1") + Line(8, "Jonas", "4") + Line(9, "Petras", "8") + Line(7, "Ona", "2");
    std::vector<std::vector<std::string>> read[2];
    for (int i = 0; i < 2; ++i) {
        // Each order gets its own workbook, so the second pass knows nothing from the first.
        OpenedWorkbook workbook(
            OpenXlsxWorkbookFromMemory(test::MakeZip(MinimalParts(i == 0 ? ordered : stored)), "lines.xlsx", kComma));
        TEilutes rows;
        // Nothing here catches SheetRowsReordered, so ReadSheetL has to deal with it itself.
        ReadSheetL(workbook, rows, kComma);
        for (const TEilute& row : rows)
            read[i].push_back({row.slot(3), row.slot(8)});
    }
    // The two Jonas lines add up to 1 + 4 = 5. If sums from an interrupted read were kept, the
    // stored order would give more than the ordered one.
    const std::vector<std::vector<std::string>> expected = {{"JONAS", "5,00"}, {"ONA", "2,00"}, {"PETRAS", "8,00"}};
    EXPECT_EQ(read[0], expected);
    EXPECT_EQ(read[1], expected);
}

TEST(XlsxCellOrder, SortingBeyondItsMemoryIsAClearError)
{
    std::string rows;
    // Backward order puts row 1 at the very end, so its text cannot be known before the whole
    // sheet has been read.
    for (int r = 2000; r >= 1; --r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
    const std::string bytes = test::MakeZip(MinimalParts(rows));

    // For 2000 rows this limit allows 50 bytes a row, while the tight one below allows 5.
    auto roomy = OpenXlsxWorkbookFromMemory(bytes, "big.xlsx", kComma, PackageLimits{.sortedSheetBytes = 100'000});
    roomy->SelectSheet("GPM312 L");
    EXPECT_EQ(roomy->CellText(1, 2), "1");
    EXPECT_EQ(roomy->CellText(2000, 2), "2000");

    auto tight = OpenXlsxWorkbookFromMemory(bytes, "big.xlsx", kComma, PackageLimits{.sortedSheetBytes = 10'000});
    tight->SelectSheet("GPM312 L");
    try {
        // The limit shows at the first cell asked for; opening and selecting, outside the try
        // block, must still succeed.
        tight->CellText(1, 2);
        FAIL() << "no error";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.kind(), ReadErrorKind::TooLarge) << error.what();
        EXPECT_EQ(error.place().file, "big.xlsx");
        EXPECT_EQ(error.place().sheet, "GPM312 L");
    }
}

}  // namespace
}  // namespace somvara
