/*
 * Compares two ways of getting at a workbook's cells, the listing made by ListCells and a
 * cell-by-cell scan through CellText, and then checks how long a cell's text may be. Listed and
 * Scanned turn their cells into lines such as "Lapas!B5=1", so that text, place and order are
 * compared at once. Both walk the same Workbook object and change its reading position, and the
 * tests list again after a scan to show that this does no harm. The length tests put one text into
 * five kinds of file and read it back from disk through each reader the workbook offers.
 */
#include "workbook/cell_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "office_encryptor.h"
#include "support/ods_package.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/xls/xls_biff_builder.h"
#include "workbook/bounded_texts.h"
#include "workbook/formats.h"
#include "workbook/xls/workbook.h"
#include "workbook/xlsx/workbook.h"

namespace somvara {
namespace {

// The macro has to be a string literal, since it is joined to the path by standing next to it.
const std::string kDataDir = SOMVARA_TEST_DATA_DIR "/workbook/data/";

// With nullopt as its second argument ListCells goes through all sheets, which the comparison with
// Scanned relies on.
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
// A cell past row 60 or column 60 is not seen by the scan, so ExpectListingMatchesScan first
// checks that the listing stays inside this square.
constexpr int kScannedColumns = 60;

// Goes sheet by sheet, then row by row, then by column, which is therefore the order the listing
// must keep as well.
std::vector<std::string> Scanned(Workbook& workbook)
{
    std::vector<std::string> lines;
    for (const std::string& sheet : workbook.SheetNames()) {
        workbook.SelectSheet(sheet);
        for (int row = 1; row <= kScannedRows; ++row)
            for (int column = 1; column <= kScannedColumns; ++column) {
                std::string text;
                // An error cell comes as an exception, while the listing gives its code as plain
                // text. Taking the detail, such as "#N/A", makes the two comparable.
                try {
                    text = workbook.CellText(row, column);
                } catch (const CellErrorValue& error) {
                    text = error.detail();
                }
                // Blank cells and cells holding an empty string are both left out here, so a
                // listing that reports either one fails the comparison.
                if (!text.empty())
                    lines.push_back(sheet + "!" + CellReference({sheet, row, column, {}, false}) + "=" + text);
            }
    }
    return lines;
}

// The assertions in here leave this function and not the calling test, so whatever a caller does
// after the call still runs.
void ExpectListingMatchesScan(Workbook& workbook)
{
    const std::vector<std::string> scanned = Scanned(workbook);
    // Two empty results would be equal, so a fixture that gives nothing must fail before the
    // comparison.
    ASSERT_FALSE(scanned.empty());
    int lastRow = 0;
    int lastColumn = 0;
    ListCells(workbook, std::nullopt, [&](const ListedCell& cell) {
        lastRow = std::max(lastRow, cell.row);
        lastColumn = std::max(lastColumn, cell.column);
    });
    // A cell outside the square would make the comparison fail though the listing is right;
    // stopping here names the real cause.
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
    // The record holds row and column counted from zero, so this blank is D3, alone in its row,
    // and the next is A5, beside the number in B5.
    const Bytes blankRowOnly = Record(0x0201, Join({U16(2), U16(3), U16(0)}));
    const Bytes blankBesideNumber = Record(0x0201, Join({U16(4), U16(0), U16(0)}));
    // Both orders hold the same five records. The expected lines are the same too, so cells stored
    // by column still have to come out by row: C1, B5, A7.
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
    // Five of the cells and rows give nothing: A1 has a style alone, row 2 has no cells, B3 points
    // to shared string 1, which is empty, C7 has an empty inline text, and rows 4 to 6 are absent.
    // AB3 takes shared string 0, "x", and 2.5 comes out as "2,5" because of the format's comma.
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
    // The scan moves the reader through the same workbook between two listings, so the next
    // listing cannot count on finding the position where the last one stopped.
    ExpectListingMatchesScan(*workbook);
    // listing again starts the sheet over
    EXPECT_EQ(Listed(*workbook), expected);
}

// One text as each format stores it.
struct CellText {
    // Goes into the XML of the xlsx and ods files, and is what CellText must give back for all
    // formats, xls included.
    std::string utf8;
    // Goes into the shared string table of the xls file.
    std::u16string utf16;
};

// The two encodings grow in step and so stay the same text. The count is of repeats, not of stored
// units: 16384 repeats of a character beyond the basic plane give 32768 UTF-16 units and 65536
// UTF-8 bytes.
CellText Repeated(const std::string& utf8, const std::u16string& utf16, int times)
{
    CellText text;
    for (int i = 0; i < times; ++i) {
        text.utf8 += utf8;
        text.utf16 += utf16;
    }
    return text;
}

// B6 of sheet "GPM312 L" holding the text, in a file of each format.
const std::vector<std::pair<std::string, std::function<std::string(const CellText&)>>> kTextBooks = {
    {"shared.xlsx",
     [](const CellText& text) {
         return test::MakeZip(test::MinimalParts("<row r=\"6\"><c r=\"B6\" t=\"s\"><v>0</v></c></row>",
                                                 "<si><t>" + text.utf8 + "</t></si>"));
     }},
    {"inline.xlsx",
     [](const CellText& text) {
         return test::MakeZip(test::MinimalParts("<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>" + text.utf8 +
                                                 "</t></is></c></row>"));
     }},
    // an encrypted package is read on the second thread through a shared opener
    {"encrypted.xlsx",
     [](const CellText& text) {
         namespace crypto = somvara::testing::crypto;
         // The test opens the file without giving a password, so the package is encrypted with the
         // default one.
         const std::string clear = test::MakeZip(test::MinimalParts("<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>" +
                                                                    text.utf8 + "</t></is></c></row>"));
         const somvara::testing::Bytes file = crypto::CompoundOf(
             crypto::EncryptPackage(clear, crypto::PackageCipher::AgileSha512, crypto::kDefaultPassword, 1000));
         return std::string(file.begin(), file.end());
     }},
    {"shared.xls",
     [](const CellText& text) {
         using namespace testing;
         // Row 5 and column 1 count from zero and mean B6; the last 0 picks the single string of
         // the table.
         const Bytes file = CompoundFile(
             {{"Workbook", WorkbookStream(SharedStringTable({text.utf16}), {{u"GPM312 L", {LabelSstCell(5, 1, 0)}}})}});
         return std::string(file.begin(), file.end());
     }},
    {"text.ods",
     [](const CellText& text) {
         // Cells here carry no address, so the place comes from what stands before: five repeated
         // empty rows and one empty cell put the text in row 6, column 2.
         return test::MakeOds(test::OdsTable(
             "GPM312 L",
             "<table:table-row table:number-rows-repeated=\"5\"><table:table-cell/></table:table-row>"
             "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>" +
                 text.utf8 + "</text:p></table:table-cell></table:table-row>"));
     }},
};

TEST(CellTextBound, TextLongerThanACellHoldsIsDamageInEveryFormat)
{
    struct Case {
        const char* what;
        CellText text;
        bool fits;
    };
    // The limit counts UTF-16 units, not bytes or characters. The first text is 65534 bytes in
    // UTF-8 and still fits with its 32767 units, while 16384 characters of two units make 32768.
    // Both refused texts have that same length, so one message check serves for both.
    const Case cases[] = {
        {"the most a cell holds, two bytes a character", Repeated("Ą", u"Ą", 32767), true},
        {"one character more", Repeated("a", u"a", 32768), false},
        // a character beyond the basic plane is two
        {"half as many characters beyond the basic plane", Repeated("\U0001F600", u"\U0001F600", 16384), false},
    };
    test::TempDir dir;
    for (const auto& [name, make] : kTextBooks) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ": " + c.what);
            const std::filesystem::path path = dir / name;
            // The stream is a temporary and closes at the end of this statement, so the whole file
            // is on disk before it is opened. The next case writes over the same path.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << make(c.text);
            auto workbook = OpenWorkbookFile(path, NumberFormat{','});
            // a further reader, as the second sheet's thread opens it, is bounded alike
            std::vector<std::unique_ptr<Workbook>> readers;
            // A workbook may have no opener to share, and then it is tested alone. The opener has
            // to be taken before the workbook is moved into the list below.
            if (const Workbook::Opener open = workbook->SharedOpener())
                readers.push_back(open(std::stop_token{}));
            readers.push_back(std::move(workbook));
            for (const auto& reader : readers) {
                // Opening and selecting stand outside the try, so the text that is too long must
                // not make them fail: the error belongs to reading the cell.
                reader->SelectSheet("GPM312 L");
                if (c.fits) {
                    EXPECT_EQ(reader->CellText(6, 2), c.text.utf8);
                    continue;
                }
                try {
                    reader->CellText(6, 2);
                    ADD_FAILURE() << "read";
                } catch (const ReadError& error) {
                    // The error has to lead a user to the cell, so kind, file, sheet and cell are
                    // checked, and the detail must give the length that was found.
                    EXPECT_EQ(error.kind(), ReadErrorKind::TooLarge);
                    EXPECT_EQ(error.place().file, path.string());
                    EXPECT_EQ(error.place().sheet, "GPM312 L");
                    EXPECT_EQ(error.place().cell, "B6");
                    EXPECT_NE(error.detail().find("32768 characters"), std::string::npos) << error.detail();
                }
            }
        }
    }
}

TEST(CellTextBound, OutputBoundSaturatesInsteadOfWrapping)
{
    // 1000 bytes times 64 are 64000, plus a fixed 64 MiB that leaves room for small files.
    EXPECT_EQ(kCellListingBound.BytesFor(1000), 64000 + (std::uint64_t{64} << 20));
    // 2^62 times 64 is 2^68, which does not fit in 64 bits. Wrapped around, it would become a tiny
    // bound and refuse a large file, so the result stays at the maximum.
    EXPECT_EQ(kDeclarationBound.BytesFor(std::uint64_t{1} << 62), std::numeric_limits<std::uint64_t>::max());
    // 1 MiB times 64 plus 256 MiB gives the 320 MiB at the end of the text.
    EXPECT_EQ(kDeclarationBound.Describe(std::uint64_t{1} << 20), "64 times the file plus 256 MiB, 320 MiB");
}

}  // namespace
}  // namespace somvara
