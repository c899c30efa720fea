/*
 * Builds .xls files in memory out of single BIFF records and checks that the reader gives the
 * expected sheet names and cell texts. Cases() holds the table, pairing each file with the sheets
 * it must list and some cells to compare. The one test opens them all with a decimal comma, so a
 * stored 2.5 is expected as 2,5.
 */
#include <gtest/gtest.h>

#include "cfb_writer.h"
#include "workbook/xls_workbook.h"
#include "xls_biff_builder.h"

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
    // The zero before the result is the cell format. The last one is the expression size, so no
    // expression follows and the reader has only the cached result to go by.
    return Record(type, Join({U16(row), U16(column), U16(0), result, U16(0), U16(0)}));
}

Bytes InCompoundFile(const std::vector<cfb::testing::StreamSpec>& streams,
                     void (*damage)(cfb::testing::CompoundImage&) = nullptr)
{
    auto image = cfb::testing::WriteCompoundFile(streams);
    // The damage is done after the image is laid out, so a header field can disagree with the
    // sectors that really follow it.
    if (damage)
        damage(image);
    return image.bytes;
}

std::vector<CompatCase> Cases()
{
    const Bytes sheet = WorkbookStream({}, {{u"Lapas", {NumberCell(0, 0, 1), LabelCell(0, 1, u"du")}}});
    Bytes biff5 = WorkbookStream({}, {{u"Senas", {NumberCell(0, 0, 5)}}});
    // The stream opens with its BOF record, whose version follows four bytes of id and length. The
    // bytes 00 05 read as 0x0500, BIFF5, in little-endian order.
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    const Bytes emptyLabelWithoutOptions = Record(0x0204, Join({U16(0), U16(0), U16(0), U16(0)}));
    // Where two streams or sheets compete, their contents differ so that the choice shows: the
    // BIFF5 stream holds 5 on Senas, so only the Workbook stream can give du on Lapas, and the x
    // in row 2 of the chart must not turn up in Lapas. Header offset 64 is the count of mini-FAT
    // sectors.
    return {
        {"formulas with the record ids of BIFF3 and BIFF4",
         CompoundFile({{"Workbook",
                        WorkbookStream({}, {{u"Lapas",
                                             {OldFormulaCell(0x0206, 0, 0, F64(2.5)),
                                              OldFormulaCell(0x0406, 0, 1, FormulaNonNumber(0, 0)),
                                              StringRecord(u"Vilnius"), NumberCell(0, 2, 7)}}})}}),
         {"Lapas"},
         {{1, 1, "2,5"}, {1, 2, "Vilnius"}, {1, 3, "7"}}},
        {"an empty label written without its option byte",
         CompoundFile({{"Workbook", WorkbookStream({}, {{u"Lapas",
                                                         {emptyLabelWithoutOptions, LabelCell(0, 1, u"po"),
                                                          NumberCell(1, 0, 3)}}})}}),
         {"Lapas"},
         {{1, 1, ""}, {1, 2, "po"}, {2, 1, "3"}}},
        {"a chart sheet with cached chart data is not a sheet",
         CompoundFile({{"Workbook", WorkbookStream({}, {{u"Diagrama", {NumberCell(0, 0, 9), LabelCell(1, 0, u"x")}, 2},
                                                        {u"Lapas", {NumberCell(0, 0, 1)}}})}}),
         {"Lapas"},
         {{1, 1, "1"}, {2, 1, ""}}},
        {"a BIFF8 workbook in a stream named BOOK", CompoundFile({{"BOOK", sheet}}), {"Lapas"},
         {{1, 1, "1"}, {1, 2, "du"}}},
        {"a BIFF8 workbook in a stream named Book", CompoundFile({{"Book", sheet}}), {"Lapas"}, {{1, 1, "1"}}},
        {"an unlinked Workbook stream beside a linked BIFF5 Book stream",
         InCompoundFile({{"Book", biff5, true}, {"Workbook", sheet, false}}), {"Lapas"}, {{1, 2, "du"}}},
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
            // Recorded here so that the cases after this one still run.
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace somvara
