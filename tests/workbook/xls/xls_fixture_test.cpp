/*
 * Compares .xls files from the test data folder with the texts expected for their cells.
 * ReadExpectations turns cells.tsv into a map by sheet and cell, and CheckCell holds one cell
 * against its entry, or against an empty text when there is none; the forward and the backward
 * scan both use this pair. The last test carries its own table instead, in which a file name may
 * stand for a workbook built in memory. Rows and columns count from 1, and a sheet must be
 * selected before its cells are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "support/cell_names.h"
#include "support/temp_dir.h"
#include "cfb_writer.h"
#include "workbook/xls/xls_biff_builder.h"
#include "workbook/formats.h"
#include "workbook/xls/workbook.h"

namespace somvara {
namespace {

const std::string kDataDir = SOMVARA_TEST_DATA_DIR "/workbook/data/";

struct Expected {
    std::string text;
    bool isError = false;  // text is then the error value
};
// sheet -> (row, column) -> expectation
using ExpectedCells = std::map<std::string, std::map<std::pair<int, int>, Expected>>;

// cells.tsv is written with the separator ","; numbers take the asked one
ExpectedCells ReadExpectations(char separator)
{
    std::ifstream file(kDataDir + "cells.tsv");
    std::string line;
    std::getline(file, line);  // header
    // Must match the whole field, as -5, 1500,5 or 1,5E-7 do. Only then is the comma replaced, so
    // commas in ordinary text stay as written.
    const std::regex number(R"(-?[0-9]+(,[0-9]+)?(E-?[0-9]+)?)");
    ExpectedCells cells;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string sheet, cell, text;
        std::getline(fields, sheet, '\t');
        std::getline(fields, cell, '\t');
        // Without a delimiter this takes the rest of the line, so a tab inside the text is kept.
        std::getline(fields, text);
        Expected expected;
        // The prefix is 6 characters long: "ERROR #N/A" leaves "#N/A".
        if (text.rfind("ERROR ", 0) == 0) {
            expected = {text.substr(6), true};
        } else {
            if (std::regex_match(text, number))
                std::replace(text.begin(), text.end(), ',', separator);
            expected = {text, false};
        }
        cells[sheet][test::ParseCellName(cell)] = expected;
    }
    return cells;
}

// A null `expected` means the table has no entry and the cell must read as empty. For an error
// value the call has to throw ReadError with sheet and cell filled in; the file stays empty,
// because the value is part of the workbook's content and not damage.
void CheckCell(Workbook& workbook, const std::string& sheet, int row, int column, const Expected* expected)
{
    const std::string place = sheet + "!" + test::CellName(row, column);
    if (expected && expected->isError) {
        try {
            workbook.CellText(row, column);
            ADD_FAILURE() << place << " gave no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), ReadErrorKind::ErrorValue) << place;
            EXPECT_EQ(e.detail(), expected->text) << place;
            EXPECT_EQ(e.place().file, "") << place;
            EXPECT_EQ(e.place().sheet, sheet);
            EXPECT_EQ(e.place().cell, test::CellName(row, column));
        }
        return;
    }
    EXPECT_EQ(workbook.CellText(row, column), expected ? expected->text : "") << place;
}

// Both scans cover A1 to X14, 336 cells a sheet. A cell listed outside that block would not be
// compared, so the limits must grow with the table.
constexpr int kLastRow = 14;
constexpr int kLastColumn = 24;

// The parameter is the decimal separator. The plain TEST cases below share the suite name but do
// not derive from this class, and run once.
class XlsFixture : public ::testing::TestWithParam<char> {};

TEST_P(XlsFixture, EveryCellGivesItsListedTextAndOthersAreEmpty)
{
    const ExpectedCells cells = ReadExpectations(GetParam());
    auto workbook = OpenXlsWorkbook(kDataDir + "cells.xls", NumberFormat{GetParam()});
    ASSERT_EQ(workbook->SheetNames(), (std::vector<std::string>{"GPM312 L", "GPM312 U", "Klaidos"}));
    for (const auto& [sheet, expected] : cells) {
        workbook->SelectSheet(sheet);
        for (int row = 1; row <= kLastRow; ++row)
            for (int column = 1; column <= kLastColumn; ++column) {
                const auto found = expected.find({row, column});
                CheckCell(*workbook, sheet, row, column, found == expected.end() ? nullptr : &found->second);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, XlsFixture, ::testing::Values(',', '.'));

// Asks for rows from last to first and changes sheet within each row, so the reader can rely
// neither on moving forward nor on staying in one sheet.
TEST(XlsFixture, RowsReadBackwardsAndAcrossSheetsGiveTheSameTexts)
{
    const ExpectedCells cells = ReadExpectations(',');
    auto workbook = OpenXlsWorkbook(kDataDir + "cells.xls", NumberFormat{','});
    for (int row = kLastRow; row >= 1; --row) {
        for (const char* sheet : {"GPM312 U", "GPM312 L"}) {
            workbook->SelectSheet(sheet);
            const auto& expected = cells.at(sheet);
            for (int column = kLastColumn; column >= 1; --column) {
                const auto found = expected.find({row, column});
                CheckCell(*workbook, sheet, row, column, found == expected.end() ? nullptr : &found->second);
            }
        }
    }
}

TEST(XlsFixture, SheetsAreFoundIgnoringLetterCase)
{
    auto workbook = OpenXlsWorkbook(kDataDir + "cells.xls", NumberFormat{','});
    workbook->SelectSheet("gpm312 u");
    EXPECT_EQ(workbook->CellText(6, 2), "John Smith");
    workbook->SelectSheet("KLAIDOS");
    EXPECT_THROW(workbook->CellText(1, 1), Error);
    workbook->SelectSheet("GPM312 L");
    // Shows that B1 is readable now, which gives the last check its meaning: the same call must
    // throw once the failed selection has dropped this sheet.
    ASSERT_EQ(workbook->CellText(1, 2), "GPM312 L priedas");
    try {
        workbook->SelectSheet("GPM312 X");
        FAIL() << "no error for a missing sheet";
    } catch (const SheetNotFound& e) {
        EXPECT_EQ(e.place().file, kDataDir + "cells.xls");
        EXPECT_EQ(e.kind(), ReadErrorKind::SheetNotFound);
        EXPECT_EQ(e.detail(), "GPM312 X");
    }
    // the sheet selected before is no longer read
    EXPECT_THROW(workbook->CellText(1, 2), Error);
}

TEST(XlsFixture, FormatIsDecidedByTheFirstBytesNotTheName)
{
    const test::TempDir folder;
    // The .xls content gets an .xlsx name, so picking the reader by extension would pick the wrong
    // one.
    const auto renamed = folder / "named-as.xlsx";
    std::filesystem::copy_file(kDataDir + "cells.xls", renamed);
    auto workbook = OpenWorkbookFile(renamed, NumberFormat{','});
    workbook->SelectSheet("GPM312 L");
    EXPECT_EQ(workbook->CellText(6, 8), "1500,5");
}

}  // namespace
}  // namespace somvara

namespace somvara {

// Has to stand outside the unnamed namespace: inside, it would name a separate function local to
// this file, and the program would not link.
testing::Bytes UncountedStrings();  // with the compatibility cases

namespace {

// `file` is a name in the data folder or a key of the `built` map.
struct RealCell {
    const char* file;
    const char* sheet;
    const char* cell;
    const char* text;  // numbers with the separator "."
};

TEST(XlsRealWorkbooks, CellsGiveTheTextsListedWithTheirSource)
{
    const char* const bigSheet = "301. exposures by cpty and agreement_301_NTTX_EXCEL.rpt";
    // A time alone is shown with the date of serial 0: 1899-12-30 05:25:33 is a serial of about
    // 0.226. "0073374377" must keep its leading zeros, so it cannot pass through a number.
    const std::vector<RealCell> cells = {
        // the workbook stream is named "BOOK"
        {"book-stream.xls", bigSheet, "A1", "301. Exposures by Counterparty and Agreement Detail"},
        {"book-stream.xls", bigSheet, "B4", "335746476"},
        {"book-stream.xls", bigSheet, "B10", "2013-01-16"},
        {"book-stream.xls", bigSheet, "B23", "1899-12-30 05:25:33"},
        // a time with a fraction of a second shows rounded to the second
        {"seconds-rounding.xls", "Sheet1", "B5", "2014-02-14 08:27:49"},
        {"seconds-rounding.xls", "Sheet1", "B2", "1"},
        {"seconds-rounding.xls", "Sheet1", "D3", "1.23456789E22"},
        {"seconds-rounding.xls", "Sheet1", "B4", "TRUE"},
        // cells stored column by column
        {"xls-row-order.xls", "Sheet", "A1", "Title"},
        {"xls-row-order.xls", "Sheet", "B1", "MSKU"},
        {"xls-row-order.xls", "Sheet", "V1", "Shipping Template"},
        {"xls-row-order.xls", "Sheet", "C2", "9780073374376"},
        {"xls-row-order.xls", "Sheet", "D2", "0073374377"},
        {"xls-row-order.xls", "Sheet", "F2", "10"},
        {"xls-row-order.xls", "Sheet", "J2", "758672"},
        // encrypted with the default password (RC4)
        {"default-password.xls", "Sheet1", "A1", "x"},
        {"default-password.xls", "Sheet1", "A2", "1.4"},
        // built in the shape of real files kept elsewhere: an SST counting 0 strings
        {"built: uncounted strings", "Sheet1", "A1", "pirmas"},
        {"built: uncounted strings", "Sheet1", "B1", "antras"},
        // the sheet's offset points just past its BOF
        {"built: offset past BOF", "Sheet1", "A1", "1"},
        {"built: offset past BOF", "Sheet2", "A2", "2"},
        // a BIFF8 "Workbook" outside the directory tree, a linked BIFF5 "Book"
        {"built: unlinked Workbook", "Sheet1", "A1", "1"},
    };
    using namespace somvara::testing;
    const Bytes twoSheets =
        WorkbookStream({}, {{u"Sheet1", {NumberCell(0, 0, 1)}}, {u"Sheet2", {NumberCell(1, 0, 2)}}});
    // Its sheet is also called Sheet1, so A1 tells the streams apart: 5 from this one, 1 from the
    // BIFF8 one. Bytes 4 and 5 are the version in the first BOF, turned here from 0x0600 into
    // 0x0500.
    Bytes biff5 = WorkbookStream({}, {{u"Sheet1", {NumberCell(0, 0, 5)}}});
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    const std::map<std::string, Bytes> built = {
        {"built: uncounted strings",
         CompoundFile({{"Workbook", WorkbookStream({UncountedStrings()},
                                                   {{u"Sheet1", {LabelSstCell(0, 0, 0), LabelSstCell(0, 1, 1)}}})}})},
        {"built: offset past BOF",
         CompoundFile({{"Workbook", WithSheetOffsetsMoved(twoSheets, static_cast<std::int32_t>(Bof(0x10).size()))}})},
        {"built: unlinked Workbook",
         cfb::testing::WriteCompoundFile({{"Book", biff5, true}, {"Workbook", twoSheets, false}}).bytes},
    };
    for (const RealCell& c : cells) {
        SCOPED_TRACE(std::string(c.file) + " " + c.cell);
        try {
            // The workbook is opened anew for each entry, so no result depends on cells read
            // before.
            const auto made = built.find(c.file);
            auto workbook = made != built.end() ? OpenXlsWorkbookFromMemory(made->second, c.file, NumberFormat{'.'})
                                                : OpenXlsWorkbook(kDataDir + c.file, NumberFormat{'.'});
            workbook->SelectSheet(c.sheet);
            // Gives the row before the column: "B5" is row 5, column 2.
            const auto [row, column] = test::ParseCellName(c.cell);
            EXPECT_EQ(workbook->CellText(row, column), c.text);
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace somvara
