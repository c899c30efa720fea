/*
 * Opens workbooks whose records, streams or headers depart from the usual BIFF8 layout and expects
 * them to read like ordinary ones. Cases() pairs whole files with their sheet names and cell
 * texts; OrderCases() gives only one sheet's records, which its test wraps into a file. Both tests
 * open the bytes from memory, select a sheet by name and then compare CellText. An Error is caught
 * per case, so one failing workbook does not stop the rest.
 */
#include <gtest/gtest.h>

#include "cfb_writer.h"
#include "workbook/xls/workbook.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

using namespace somvara::testing;

struct Cell {
    int row, column;  // from 1, as CellText takes them
    const char* text;
};

struct CompatCase {
    const char* what;
    Bytes file;
    std::vector<std::string> sheets;  // as the workbook lists them; cells are read from the last
    std::vector<Cell> cells;
};

// A formula record in the layout of BIFF3 and BIFF4: cached result, options, expression size.
Bytes OldFormulaCell(std::uint16_t type, std::uint16_t row, std::uint16_t column, const Bytes& result)
{
    // The body is 18 bytes. A BIFF8 formula has four more between the options and the expression
    // size, so a reader expecting that layout would look for the size past the end.
    return Record(type, Join({U16(row), U16(column), U16(0), result, U16(0), U16(0)}));
}

// A stream spec's third value is false for a stream left out of the directory tree. `damage` edits
// the finished image, so the writer cannot overwrite its changes; null leaves the image as built.
Bytes InCompoundFile(const std::vector<cfb::testing::StreamSpec>& streams,
                     void (*damage)(cfb::testing::CompoundImage&) = nullptr)
{
    auto image = cfb::testing::WriteCompoundFile(streams);
    if (damage)
        damage(image);
    return image.bytes;
}

}  // namespace

// An SST that says it holds no strings, followed by two and the start of a third.
testing::Bytes UncountedStrings()
{
    using namespace somvara::testing;
    // Both counts are 0 although two whole strings follow. The third announces 9 characters and
    // holds one, so the reader must stop there and keep the first two. The function has to stay
    // outside the unnamed namespace, because xls_fixture_test.cpp links to it.
    return Record(0x00FC, Join({U32(0), U32(0), XlsString(u"pirmas", false), XlsString(u"antras", true), U16(9),
                                Bytes{0x00, 'x'}}));
}

namespace {

std::vector<CompatCase> Cases()
{
    const Bytes sheet = WorkbookStream({}, {{u"Lapas", {NumberCell(0, 0, 1), LabelCell(0, 1, u"du")}}});
    Bytes biff5 = WorkbookStream({}, {{u"Senas", {NumberCell(0, 0, 5)}}});
    // Bytes 0 to 3 are the type and length of the first BOF; bytes 4 and 5 are its version, low
    // byte first, so 0x0600 becomes 0x0500. The sheet's own BOF is left alone.
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    // streams past the mini-stream cutoff
    std::vector<Bytes> manyCells;
    // A NUMBER record takes 18 bytes, 4 of header and 14 of body, so 300 of them make 5400 bytes
    // and pass the 4096-byte cutoff.
    for (std::uint16_t row = 0; row < 300; ++row)
        manyCells.push_back(NumberCell(row, 0, row));
    const Bytes bigSheet = WorkbookStream({}, {{u"Lapas", manyCells}});
    Bytes bigBiff5 = WorkbookStream({}, {{u"Senas", manyCells}});
    bigBiff5[4] = 0x00;
    bigBiff5[5] = 0x05;
    // The body ends after a character count of 0, where a BIFF8 string would go on with an option
    // byte.
    const Bytes emptyLabelWithoutOptions = Record(0x0204, Join({U16(0), U16(0), U16(0), U16(0)}));
    // Where two streams compete, the sheet name tells which was read: "Lapas" is BIFF8, "Senas"
    // BIFF5. For the large pair it is the sole sign, as both hold the same 300 cells. Header
    // offset 64 is the number of mini-FAT sectors; with 0 or 40 there, the reader has to follow
    // the sector chain instead of the count.
    return {
        {"formulas with the record ids of BIFF3 and BIFF4",
         CompoundFile({{"Workbook", WorkbookStream({}, {{u"Lapas",
                                                         {OldFormulaCell(0x0206, 0, 0, F64(2.5)),
                                                          OldFormulaCell(0x0406, 0, 1, FormulaNonNumber(0, 0)),
                                                          StringRecord(u"Vilnius"), NumberCell(0, 2, 7)}}})}}),
         {"Lapas"},
         {{1, 1, "2,5"}, {1, 2, "Vilnius"}, {1, 3, "7"}}},
        {"an empty label written without its option byte",
         CompoundFile(
             {{"Workbook",
               WorkbookStream({},
                              {{u"Lapas", {emptyLabelWithoutOptions, LabelCell(0, 1, u"po"), NumberCell(1, 0, 3)}}})}}),
         {"Lapas"},
         {{1, 1, ""}, {1, 2, "po"}, {2, 1, "3"}}},
        {"a chart sheet with cached chart data is not a sheet",
         CompoundFile({{"Workbook", WorkbookStream({}, {{u"Diagrama", {NumberCell(0, 0, 9), LabelCell(1, 0, u"x")}, 2},
                                                        {u"Lapas", {NumberCell(0, 0, 1)}}})}}),
         {"Lapas"},
         {{1, 1, "1"}, {2, 1, ""}}},
        {"a BIFF8 workbook in a stream named BOOK",
         CompoundFile({{"BOOK", sheet}}),
         {"Lapas"},
         {{1, 1, "1"}, {1, 2, "du"}}},
        {"a BIFF8 workbook in a stream named Book", CompoundFile({{"Book", sheet}}), {"Lapas"}, {{1, 1, "1"}}},
        {"an unlinked Workbook stream beside a linked BIFF5 Book stream",
         InCompoundFile({{"Book", biff5, true}, {"Workbook", sheet, false}}),
         {"Lapas"},
         {{1, 2, "du"}}},
        {"a shared string table counting no strings while strings follow, the last one cut short",
         CompoundFile({{"Workbook", WorkbookStream({UncountedStrings()},
                                                   {{u"Lapas", {LabelSstCell(0, 0, 0), LabelSstCell(0, 1, 1)}}})}}),
         {"Lapas"},
         {{1, 1, "pirmas"}, {1, 2, "antras"}}},
        {"sheets listed just past their BOF records",
         CompoundFile({{"Workbook", WithSheetOffsetsMoved(WorkbookStream({}, {{u"Pirmas", {NumberCell(0, 0, 7)}},
                                                                              {u"Lapas", {NumberCell(0, 0, 1)}}}),
                                                          static_cast<std::int32_t>(Bof(0x10).size()))}}),
         {"Pirmas", "Lapas"},
         {{1, 1, "1"}, {2, 1, ""}}},
        {"an unlinked Workbook stream of full sectors beside a linked BIFF5 Book stream",
         InCompoundFile({{"Book", bigBiff5, true}, {"Workbook", bigSheet, false}}),
         {"Lapas"},
         {{1, 1, "0"}, {300, 1, "299"}}},
        {"a header counting no mini-FAT sectors",
         InCompoundFile({{"Workbook", sheet}}, [](cfb::testing::CompoundImage& image) { image.SetHeaderU32(64, 0); }),
         {"Lapas"},
         {{1, 1, "1"}, {1, 2, "du"}}},
        {"a header counting too many mini-FAT sectors",
         InCompoundFile({{"Workbook", sheet}}, [](cfb::testing::CompoundImage& image) { image.SetHeaderU32(64, 40); }),
         {"Lapas"},
         {{1, 1, "1"}, {1, 2, "du"}}},
    };
}

TEST(XlsCompatibility, WorkbooksOfOtherWritersReadLikeTheApplicationsOwn)
{
    for (const CompatCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        try {
            auto workbook = OpenXlsWorkbookFromMemory(c.file, "other.xls", NumberFormat{','});
            EXPECT_EQ(workbook->SheetNames(), c.sheets);
            workbook->SelectSheet(c.sheets.back());
            for (const Cell& cell : c.cells)
                EXPECT_EQ(workbook->CellText(cell.row, cell.column), cell.text) << cell.row << ":" << cell.column;
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

struct OrderCase {
    const char* what;
    std::vector<Bytes> records;  // of the sheet "Lapas"
    std::vector<Cell> cells;     // every other cell of rows 1 to 4, columns 1 to 4 is empty
};

std::vector<OrderCase> OrderCases()
{
    // One record holds C1 and D1: first column 2, two pairs of XF and RK value, last column 3. Bit
    // 1 of an RK value marks an integer in the upper 30 bits, so 4 is stored as 18.
    const Bytes mulRk =
        Record(0x00BD, Join({U16(0), U16(2), U16(0), U32(4 << 2 | 2), U16(0), U32(5 << 2 | 2), U16(3)}));
    // In the duplicate case a record of row 1 stands between the two for A2, so putting rows in
    // order must still let the later one win. In the chart case the 99 lies between a nested BOF
    // and EOF and must not reach A1.
    return {
        {"stored column by column",
         {LabelCell(0, 0, u"Vardas"), NumberCell(1, 0, 1), NumberCell(2, 0, 2), LabelCell(0, 1, u"Suma"),
          NumberCell(1, 1, 10.5), NumberCell(2, 1, 20)},
         {{1, 1, "Vardas"}, {1, 2, "Suma"}, {2, 1, "1"}, {2, 2, "10,5"}, {3, 1, "2"}, {3, 2, "20"}}},
        {"one row stored after the rows below it, its cells in two records",
         {NumberCell(1, 0, 1), NumberCell(3, 3, 4), mulRk, FormulaCell(0, 1, FormulaNonNumber(0, 0)),
          StringRecord(u"Vilnius")},
         {{2, 1, "1"}, {4, 4, "4"}, {1, 3, "4"}, {1, 4, "5"}, {1, 2, "Vilnius"}}},
        {"a cell stored twice: the later record counts, as in row order",
         {NumberCell(1, 0, 1), NumberCell(0, 0, 7), NumberCell(1, 0, 2)},
         {{1, 1, "7"}, {2, 1, "2"}}},
        {"a chart inside the sheet keeps its own cells",
         {NumberCell(2, 0, 3), Bof(0x0020), NumberCell(0, 0, 99), Eof(), NumberCell(0, 0, 1)},
         {{1, 1, "1"}, {3, 1, "3"}}},
    };
}

std::string ExpectedText(const std::vector<Cell>& cells, int row, int column)
{
    // An unlisted cell must read as empty, so a stray value anywhere in the 4 by 4 block fails the
    // test.
    for (const Cell& cell : cells)
        if (cell.row == row && cell.column == column)
            return cell.text;
    return {};
}

TEST(XlsCellOrder, CellsOutOfRowOrderReadAsIfStoredRowByRow)
{
    for (const OrderCase& c : OrderCases()) {
        SCOPED_TRACE(c.what);
        const Bytes file = CompoundFile(
            {{"Workbook", WorkbookStream({}, {{u"Pirmas", {NumberCell(0, 0, 1)}}, {u"Lapas", c.records}})}});
        try {
            auto workbook = OpenXlsWorkbookFromMemory(file, "order.xls", NumberFormat{','});
            workbook->SelectSheet("Lapas");
            // forward as the sheet readers go, then backward
            for (int pass = 0; pass < 2; ++pass)
                for (int step = 0; step < 16; ++step) {
                    // Cells are numbered 0 to 15 row by row: 6 is row 2, column 3. The second pass
                    // counts down, asking for rows the reader has already passed.
                    const int at = pass == 0 ? step : 15 - step;
                    const int row = at / 4 + 1, column = at % 4 + 1;
                    EXPECT_EQ(workbook->CellText(row, column), ExpectedText(c.cells, row, column))
                        << row << ":" << column;
                }
            workbook->SelectSheet("Pirmas");
            EXPECT_EQ(workbook->CellText(1, 1), "1");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace somvara
