/*
 * Feeds sheets written in unusual but readable ways to the xlsx reader and compares the text
 * CellText gives with the text expected. Most tests take one path: sheet XML goes through
 * MinimalParts and MakeZip to OpenXlsxWorkbookFromMemory, a sheet is selected, and a cell name
 * such as "B1" becomes the row and column to ask for. PartlessSheetParts serves two tests, one
 * about sheets without a part and the table of real workbooks, which mixes files from the data
 * directory with packages built in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "workbook/formats.h"
#include "workbook/xlsx/workbook.h"
#include "support/cell_names.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

// Expected texts such as "0.5" and "1.5" depend on this separator.
constexpr NumberFormat kPoint{'.'};
// The macro must be a string literal, because it is joined to the next literal at compile time.
// The closing slash lets a file name be appended directly.
const std::string kDataDir = SOMVARA_TEST_DATA_DIR "/workbook/data/";

// style 0 plain, style 1 a date and time format
const char* const kStyles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/></cellXfs>";

struct CellText {
    const char* cell;
    const char* text;
};

// One sheet and the texts it must give; sheetData holds the row elements alone, and MinimalParts
// supplies the rest of the package.
struct WriterCase {
    const char* what;
    std::string sheetData;
    std::vector<CellText> cells;
};

// Sheets as other writers produce them, each read as the spreadsheet application reads it.
TEST(XlsxOtherWriters, ReadEachSheetAsTheApplicationDoes)
{
    // Worked values: 0.98948951388888889 of a day is 85491.894 seconds, which rounds to 85492, or
    // 23:44:52. The fraction of 45000.999995370 is 86399.6 seconds, which rounds to a full day, so
    // the text is the next date and, at midnight, has no time. P1DT6H is serial 1.25. PT12H has no
    // date style, so it shows as the number 0.5. Where a cell is stored twice, the later value
    // counts: A4 is 9 inside row 3, then 4 in its own row.
    const WriterCase cases[] = {
        {"a fraction of a second rounds to the nearest second",
         "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.98948951388888889</v></c>"
         "<c r=\"B1\" s=\"1\"><v>45000.999995370</v></c></row>",
         {{"A1", "1899-12-30 23:44:52"}, {"B1", "2023-03-16"}}},
        {"ISO times and durations are serials of day 0",
         "<row r=\"1\"><c r=\"A1\" t=\"d\" s=\"1\"><v>10:10:10</v></c>"
         "<c r=\"B1\" t=\"d\" s=\"1\"><v>PT0H11M0.000S</v></c>"
         "<c r=\"C1\" t=\"d\" s=\"1\"><v>10:59:59.9999999999984025</v></c>"
         "<c r=\"D1\" t=\"d\"><v>PT12H</v></c>"
         "<c r=\"E1\" t=\"d\" s=\"1\"><v>P1DT6H</v></c>"
         "<c r=\"F1\" t=\"d\" s=\"1\"><v>2021-01-01T10:10:10.6Z</v></c></row>",
         {{"A1", "1899-12-30 10:10:10"},
          {"B1", "1899-12-30 00:11:00"},
          {"C1", "1899-12-30 11:00:00"},
          {"D1", "0.5"},
          {"E1", "1900-01-01 06:00:00"},
          {"F1", "2021-01-01 10:10:11"}}},
        {"an inline string is the value, not a value beside it",
         "<row r=\"2\"><c r=\"D2\" t=\"inlineStr\"><v>1.0</v><is><t>1.</t></is></c>"
         "<c r=\"E2\" t=\"inlineStr\"><is><t>RQ</t></is><v>7</v></c><c r=\"F2\"><v>3</v></c></row>",
         {{"D2", "1."}, {"E2", "RQ"}, {"F2", "3"}}},
        {"an empty style is the default style",
         "<row r=\"1\"><c r=\"A1\" s=\"\"><v>1.5</v></c><c r=\"B1\" s=\"\" t=\"s\"><v>0</v></c></row>",
         {{"A1", "1.5"}, {"B1", "shared"}}},
        {"row elements of the same number are one row",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1\"><c r=\"B1\"><v>2</v></c></row>"
         "<row r=\"1\"><c r=\"D1\" t=\"inlineStr\"><is><t>four</t></is></c></row>"
         "<row r=\"2\"><c r=\"A2\"><v>5</v></c></row><row r=\"2\"><c r=\"C2\"><v>6</v></c></row>"
         "<row r=\"4\"><c r=\"A4\"><v>7</v></c></row>",
         {{"A1", "1"},
          {"B1", "2"},
          {"C1", ""},
          {"D1", "four"},
          {"A2", "5"},
          {"B2", ""},
          {"C2", "6"},
          {"A3", ""},
          {"A4", "7"},
          {"A5", ""}}},
        {"empty row elements between rows, as written for formatted rows",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" customHeight=\"1\"/><row r=\"3\" ht=\"20\"/>"
         "<row r=\"3\"><c r=\"B3\"><v>3</v></c></row><row r=\"4\"/><row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"
         "<row r=\"6\"/>",
         {{"A1", "1"}, {"A2", ""}, {"B3", "3"}, {"A4", ""}, {"A5", "5"}, {"A6", ""}, {"A7", ""}}},
        {"an empty cell naming the next row, before that row holds it",
         "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"A4\" s=\"1\"/><c r=\"B3\"><v>33</v></c></row>"
         "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>",
         {{"A3", "3"}, {"B3", "33"}, {"A4", "4"}, {"B4", ""}}},
        {"a value in another row's element belongs to the row its reference names, the later value counts",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
         "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"A4\"><v>9</v></c><c r=\"B4\"><v>8</v></c>"
         "<c r=\"B3\"><v>33</v></c></row>"
         "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row><row r=\"5\"><c r=\"A2\"><v>2</v></c></row>",
         {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B3", "33"}, {"A4", "4"}, {"B4", "8"}, {"A5", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An Error is recorded as a failure of this case alone, so the loop still runs the cases
        // after it.
        try {
            // The shared string list has one entry, so index 0 in a t="s" cell reads as "shared".
            auto book = OpenXlsxWorkbookFromMemory(
                test::MakeZip(test::MinimalParts(c.sheetData, "<si><t>shared</t></si>", kStyles)), "other.xlsx",
                kPoint);
            book->SelectSheet("GPM312 L");
            for (const auto& [cell, text] : c.cells) {
                const auto [row, column] = test::ParseCellName(cell);
                EXPECT_EQ(book->CellText(row, column), text) << cell;
            }
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(XlsxOtherWriters, RefuseValuesThatAreNoDateOrTime)
{
    // Each value breaks one rule: an hour or minute out of range, trailing text, a duration
    // without parts, hours without the T, seconds before minutes, a year, which has no fixed
    // number of days, a day missing from the calendar, or a year of two digits.
    for (const char* value :
         {"25:00:00", "10:60", "10:10:10x", "P", "PT", "P1H", "PT1S2M", "P1Y", "2021-02-30", "10-10-10"}) {
        SCOPED_TRACE(value);
        // Opening and selecting stand outside the try block: the bad value must not stop them, and
        // the refusal has to come from CellText.
        auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(test::MinimalParts("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>" +
                                                                                std::string(value) + "</v></c></row>")),
                                               "dates.xlsx", kPoint);
        book->SelectSheet("GPM312 L");
        try {
            book->CellText(1, 1);
            // FAIL returns from the test, so the values after this one are not tried once a value
            // is accepted.
            FAIL() << "read as a date";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), ReadErrorKind::BadRecord) << error.what();
            EXPECT_EQ(error.place().cell, "A1");
        }
    }
}

TEST(XlsxOtherWriters, FindPartsNamedWithBackslashes)
{
    auto parts = test::MinimalParts("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>", "<si><t>found</t></si>");
    // The part names change, but the XML inside the parts does not. Relationship targets keep
    // their forward slashes, so the reader has to match the two spellings.
    for (auto& part : parts)
        std::replace(part.first.begin(), part.first.end(), '/', '\\');
    auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(parts), "backslash.xlsx", kPoint);
    book->SelectSheet("GPM312 L");
    EXPECT_EQ(book->CellText(2, 2), "found");
}

// A very hidden sheet with an empty relationship id, as a macro workbook had it.
test::Parts PartlessSheetParts()
{
    auto parts = test::MinimalParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>read</t></is></c></row>");
    // The first sheet has an empty r:id and the last has none at all. Only the middle one, through
    // rId1, leads to the sheet part made above.
    test::ReplacePart(parts, "xl/workbook.xml",
                      "<?xml version=\"1.0\"?><workbook "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                      "<sheet name=\" \" sheetId=\"2\" state=\"veryHidden\" r:id=\"\"/>"
                      "<sheet name=\"GPM312 L\" sheetId=\"1\" r:id=\"rId1\"/>"
                      "<sheet name=\"no id\" sheetId=\"3\"/></sheets></workbook>");
    return parts;
}

TEST(XlsxOtherWriters, ASheetWithoutAPartIsEmptyAndTheOthersRead)
{
    auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(PartlessSheetParts()), "hidden.xlsm", kPoint);
    // Sheets are listed in workbook order, the very hidden one and those without a part included.
    EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{" ", "GPM312 L", "no id"}));
    for (const char* empty : {" ", "no id"}) {
        SCOPED_TRACE(empty);
        book->SelectSheet(empty);
        EXPECT_EQ(book->CellText(1, 1), "");
        // 0 means that no row is stored at or after the row asked for.
        EXPECT_EQ(book->NextStoredRow(1), 0);
        EXPECT_TRUE(book->StoredColumns(1).empty());
        EXPECT_THROW(book->CellText(0, 1), Error);
    }
    // Reading the two empty sheets first must not disturb the one that has a part.
    book->SelectSheet("GPM312 L");
    EXPECT_EQ(book->CellText(1, 1), "read");
    EXPECT_EQ(book->NextStoredRow(1), 1);
}

struct RealCell {
    // Either a key of the map "built" below or the name of a file in kDataDir.
    const char* file;
    const char* sheet;
    const char* cell;
    const char* text;
};

TEST(XlsxRealWorkbooks, CellsGiveTheTextsListedWithTheirSource)
{
    const RealCell cells[] = {
        // "d" cells holding ISO dates, date-times and a time alone
        {"iso-time.xlsx", "Sheet", "A1", "2021-01-01"},
        {"iso-time.xlsx", "Sheet", "A2", "2021-01-01 10:10:10"},
        {"iso-time.xlsx", "Sheet", "A3", "1899-12-30 10:10:10"},
        // zip entries named xl\workbook.xml
        {"backslash-zip-names.xlsx", "Sheet1", "A1", "col1"},
        {"backslash-zip-names.xlsx", "Sheet1", "A2", "10x10"},
        {"backslash-zip-names.xlsx", "Sheet1", "B3", "10x12"},
        {"backslash-zip-names.xlsx", "Sheet1", "J10", "10x27"},
        // an inline string with a stray value before it
        {"inline-string-extra-v.xlsx", "Requirements", "D2", "1."},
        {"inline-string-extra-v.xlsx", "Requirements", "E2", "RQ11610"},
        {"inline-string-extra-v.xlsx", "Requirements", "A2", "1"},
        // built in the shape of real files kept elsewhere: a very hidden sheet " " without a part
        {"built: partless sheet", " ", "A1", ""},
        {"built: partless sheet", "GPM312 L", "A1", "read"},
        // an empty A4 written in row 3, before row 4 holds A4
        {"built: cell of the next row", "GPM312 L", "A3", "3"},
        {"built: cell of the next row", "GPM312 L", "A4", "4"},
    };
    // The bytes are zipped once here, because several cells of the table read the same package.
    const std::map<std::string, std::string> built = {
        {"built: partless sheet", test::MakeZip(PartlessSheetParts())},
        {"built: cell of the next row",
         test::MakeZip(test::MinimalParts("<row r=\"3\" spans=\"1:2\"><c r=\"A3\"><v>3</v></c><c r=\"A4\"><v></v></c>"
                                          "</row><row r=\"4\" spans=\"1:2\"><c r=\"A4\"><v>4</v></c></row>"))},
    };
    for (const RealCell& c : cells) {
        SCOPED_TRACE(std::string(c.file) + " " + c.cell);
        try {
            // The lookup decides the source: a key found in the map opens from memory, anything
            // else from disk. The workbook is opened anew for each cell, so no result depends on
            // what an earlier entry has read.
            const auto made = built.find(c.file);
            auto book = made != built.end() ? OpenXlsxWorkbookFromMemory(made->second, c.file, kPoint)
                                            : OpenXlsxWorkbookFile(kDataDir + c.file, kPoint, PackageLimits{});
            book->SelectSheet(c.sheet);
            const auto [row, column] = test::ParseCellName(c.cell);
            EXPECT_EQ(book->CellText(row, column), c.text);
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

}  // namespace
}  // namespace somvara
