#include "workbook/cell_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/xlsx_package.h"
#include "workbook/xls/xls_biff_builder.h"
#include "workbook/formats.h"
#include "workbook/xls/workbook.h"
#include "workbook/xlsx/workbook.h"

namespace somvara {
namespace {

const std::string kDataDir = SOMVARA_TEST_DATA_DIR "/workbook/data/";

std::vector<std::string> Listed(Workbook& workbook)
{
    std::vector<std::string> lines;
    ListCells(workbook, std::nullopt, [&](const ListedCell& cell) {
        lines.push_back(cell.sheet + "!" + CellReference(cell) + "=" + cell.text);
    });
    return lines;
}

// Asks every cell of the first rows and columns, as a sheet reader would, so that a
// listing that leaves out or invents a cell there shows up.
constexpr int kScannedRows = 60;
constexpr int kScannedColumns = 60;

std::vector<std::string> Scanned(Workbook& workbook)
{
    std::vector<std::string> lines;
    for (const std::string& sheet : workbook.SheetNames()) {
        workbook.SelectSheet(sheet);
        for (int row = 1; row <= kScannedRows; ++row)
            for (int column = 1; column <= kScannedColumns; ++column) {
                std::string text;
                try {
                    text = workbook.CellText(row, column);
                } catch (const CellErrorValue& error) {
                    text = error.detail();
                }
                if (!text.empty())
                    lines.push_back(sheet + "!" + CellReference({sheet, row, column, {}, false}) + "=" + text);
            }
    }
    return lines;
}

void ExpectListingMatchesScan(Workbook& workbook)
{
    const std::vector<std::string> scanned = Scanned(workbook);
    ASSERT_FALSE(scanned.empty());
    int lastRow = 0;
    int lastColumn = 0;
    ListCells(workbook, std::nullopt, [&](const ListedCell& cell) {
        lastRow = std::max(lastRow, cell.row);
        lastColumn = std::max(lastColumn, cell.column);
    });
    ASSERT_LE(lastRow, kScannedRows);
    ASSERT_LE(lastColumn, kScannedColumns);
    EXPECT_EQ(Listed(workbook), scanned);
}

class XlsFixtureListing : public ::testing::TestWithParam<const char*> {};

TEST_P(XlsFixtureListing, GivesWhatReadingCellByCellGives)
{
    auto workbook = OpenXlsWorkbook(kDataDir + GetParam(), NumberFormat{','});
    ExpectListingMatchesScan(*workbook);
}

// xls-row-order.xls stores its cells out of row order
INSTANTIATE_TEST_SUITE_P(Fixtures, XlsFixtureListing,
                         ::testing::Values("cells.xls", "book-stream.xls", "seconds-rounding.xls",
                                           "xls-row-order.xls"));

// Rows with blanks only and gaps between rows, stored in row order and column by column.
TEST(XlsListing, SkipsBlankRowsAndGapsInEitherStorageOrder)
{
    using namespace somvara::testing;
    const Bytes blankRowOnly = Record(0x0201, Join({U16(2), U16(3), U16(0)}));
    const Bytes blankBesideNumber = Record(0x0201, Join({U16(4), U16(0), U16(0)}));
    const std::vector<std::pair<const char*, std::vector<Bytes>>> orders = {
        {"row order",
         {LabelCell(0, 2, u"a"), blankRowOnly, blankBesideNumber, NumberCell(4, 1, 1), BoolErrCell(6, 0, 0x07, true)}},
        {"column by column",
         {BoolErrCell(6, 0, 0x07, true), blankBesideNumber, NumberCell(4, 1, 1), LabelCell(0, 2, u"a"), blankRowOnly}},
    };
    for (const auto& [order, records] : orders) {
        SCOPED_TRACE(order);
        const Bytes file = CompoundFile({{"Workbook", WorkbookStream({}, {{u"Lapas", records}})}});
        auto workbook = OpenXlsWorkbookFromMemory(file, "lapas.xls", NumberFormat{','});
        EXPECT_EQ(Listed(*workbook), (std::vector<std::string>{"Lapas!C1=a", "Lapas!B5=1", "Lapas!A7=#DIV/0!"}));
    }
}

TEST(XlsxListing, SkipsRowsAndCellsWithoutTextAndReadsOnAfterRereading)
{
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" s=\"0\"/></row>"
        "<row r=\"2\" spans=\"1:3\"/>"
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"AB3\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"7\"><c r=\"A7\" t=\"e\"><v>#N/A</v></c><c r=\"C7\" t=\"inlineStr\"><is><t></t></is></c>"
        "<c r=\"D7\"><v>2.5</v></c></row>";
    auto workbook = OpenXlsxWorkbookFromMemory(
        test::MakeZip(test::MinimalParts(rows, "<si><t>x</t></si><si><t/></si>")), "knyga.xlsx", NumberFormat{','});
    const std::vector<std::string> expected = {"GPM312 L!AB3=x", "GPM312 L!A7=#N/A", "GPM312 L!D7=2,5"};
    EXPECT_EQ(Listed(*workbook), expected);
    ExpectListingMatchesScan(*workbook);
    // listing again starts the sheet over
    EXPECT_EQ(Listed(*workbook), expected);
}

}  // namespace
}  // namespace somvara
