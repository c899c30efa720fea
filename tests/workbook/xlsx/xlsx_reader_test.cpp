/*
 * Tests the xlsx reader on workbooks written by libxlsxwriter, on XML written by hand and on
 * damaged packages. WriteVarietyWorkbook saves a file and kVariety lists the texts expected from
 * it; the test parameter switches the writer between shared and inline strings, and both must read
 * alike. The streaming tests run long and damaged sheets with inflating on a second thread and on
 * the reading one. They expect damage to surface when the read reaches it, not earlier, and the
 * error to name the file, part and sheet.
 */
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>

#include "workbook/formats.h"
#include "workbook/xlsx/workbook.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

using test::MinimalParts;
using test::ReplacePart;

constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

struct Expected {
    // Rows and columns count from 1 here but from 0 in libxlsxwriter, so a cell written at 0, 1 is
    // expected at 1, 2.
    int row;
    int column;
    const char* comma;  // the text with the decimal comma
    const char* point;  // with the decimal point, when it differs
};

// Every kind of value a filled template may hold, written as the spreadsheet application
// would write it; rows 3 and 4 are left out and row 5 follows the gap.
std::string WriteVarietyWorkbook(bool constantMemory)
{
    // The two variants get different file names, so that one does not overwrite the other.
    const std::string path = test::TempPath(constantMemory ? "variety-cm.xlsx" : "variety.xlsx");
    lxw_workbook_options options{};
    // With constant_memory libxlsxwriter writes strings inline and flushes each row when the next
    // one begins. Cells must therefore be written in rising row order; a write to an earlier row
    // would be lost.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* payments = workbook_add_worksheet(book, "GPM312 L");
    lxw_worksheet* annex = workbook_add_worksheet(book, "GPM312 U");

    lxw_format* builtinDate = workbook_add_format(book);
    // This date format is known by its number alone, while the next one is given as a format
    // string, so the reader has to recognise dates both ways.
    format_set_num_format_index(builtinDate, 14);
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* twoDecimals = workbook_add_format(book);
    format_set_num_format(twoDecimals, "#,##0.00");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0%");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);

    worksheet_write_string(payments, 0, 1, "Vardenis", nullptr);
    worksheet_write_number(payments, 0, 2, 38001010000, nullptr);
    worksheet_write_number(payments, 0, 3, 123.45, nullptr);
    // Large and small numbers turn to exponent form: this one reads "1E20" and 0.00001 reads
    // "1E-5", while 0.0001 stays plain.
    worksheet_write_number(payments, 0, 4, 1e20, nullptr);
    worksheet_write_number(payments, 0, 5, 1.5e-7, nullptr);
    worksheet_write_number(payments, 0, 6, 0.0001, nullptr);
    worksheet_write_number(payments, 0, 7, 0.00001, nullptr);
    worksheet_write_number(payments, 0, 8, -2.5, nullptr);
    // Texts keep 15 significant digits: a third ends after fifteen 3s, and 0.1 + 0.2, stored as
    // 0.30000000000000004, reads as 0.3.
    worksheet_write_number(payments, 0, 9, 1.0 / 3, nullptr);
    worksheet_write_number(payments, 0, 10, 0.1 + 0.2, nullptr);
    // The number format does not shape the text: the cell reads 1234567.891, without grouping or
    // rounding to two decimals.
    worksheet_write_number(payments, 0, 11, 1234567.891, twoDecimals);

    // libxlsxwriter does not calculate formulas. The last argument is stored as the result, and
    // that is what the reader gives.
    worksheet_write_formula_num(payments, 1, 1, "=2+3", nullptr, 5);
    worksheet_write_formula_str(payments, 1, 2, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_boolean(payments, 1, 3, 1, nullptr);
    worksheet_write_boolean(payments, 1, 4, 0, nullptr);
    lxw_datetime day{2023, 3, 15, 0, 0, 0};
    worksheet_write_datetime(payments, 1, 5, &day, builtinDate);
    lxw_datetime moment{2023, 3, 15, 12, 30, 15};
    worksheet_write_datetime(payments, 1, 6, &moment, dateTime);
    // The percent format is ignored as well: the text is 0.5, not 50%.
    worksheet_write_formula_num(payments, 1, 7, "=B2/10", percent, 0.5);
    lxw_rich_string_tuple first{bold, const_cast<char*>("Rasa ")};
    lxw_rich_string_tuple second{nullptr, const_cast<char*>("& co")};
    // The list of fragments must end with a null pointer. The reader has to join the bold and the
    // plain run into "Rasa & co".
    lxw_rich_string_tuple* fragments[] = {&first, &second, nullptr};
    worksheet_write_rich_string(payments, 1, 8, fragments, nullptr);
    worksheet_write_string(payments, 1, 9,
                           "\xC5\xBD"
                           "ydr\xC5\xAB"
                           "nas",
                           nullptr);
    // The spaces at both ends belong to the value and must survive reading.
    worksheet_write_string(payments, 1, 10, "  spaced  ", nullptr);
    // The cell is stored with a format but no value, and must read like a cell that is not there.
    worksheet_write_blank(payments, 1, 11, twoDecimals);

    // Row index 4 is row 5, so rows 3 and 4 are never stored.
    worksheet_write_string(payments, 4, 1, "after the gap", nullptr);
    worksheet_write_number(payments, 4, 16, 7, nullptr);
    worksheet_write_string(annex, 5, 1, "annex", nullptr);

    // Closing writes the file and frees the workbook with its sheets and formats, so none of the
    // pointers may be used after it. EXPECT is needed here because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Besides the values written, the table asks for cells that are not stored: before the first cell
// of row 1, after the last one, inside the gap, below the last row, and at 1048576, 16384, the
// last cell a sheet can have. The entries go forward through the sheet; reading backward has its
// own test.
const Expected kVariety[] = {
    {1, 1, "", nullptr},
    {1, 2, "Vardenis", nullptr},
    {1, 3, "38001010000", nullptr},
    {1, 4, "123,45", "123.45"},
    {1, 5, "1E20", nullptr},
    {1, 6, "1,5E-7", "1.5E-7"},
    {1, 7, "0,0001", "0.0001"},
    {1, 8, "1E-5", nullptr},
    {1, 9, "-2,5", "-2.5"},
    {1, 10, "0,333333333333333", "0.333333333333333"},
    {1, 11, "0,3", "0.3"},
    {1, 12, "1234567,891", "1234567.891"},
    {1, 13, "", nullptr},
    {2, 2, "5", nullptr},
    {2, 3, "ab", nullptr},
    {2, 4, "TRUE", nullptr},
    {2, 5, "FALSE", nullptr},
    {2, 6, "2023-03-15", nullptr},
    {2, 7, "2023-03-15 12:30:15", nullptr},
    {2, 8, "0,5", "0.5"},
    {2, 9, "Rasa & co", nullptr},
    {2, 10,
     "\xC5\xBD"
     "ydr\xC5\xAB"
     "nas",
     nullptr},
    {2, 11, "  spaced  ", nullptr},
    {2, 12, "", nullptr},
    {3, 2, "", nullptr},
    {4, 2, "", nullptr},
    {5, 2, "after the gap", nullptr},
    {5, 17, "7", nullptr},
    {6, 2, "", nullptr},
    {1048576, 16384, "", nullptr},
};

class XlsxVarietyTest : public ::testing::TestWithParam<bool> {};

TEST_P(XlsxVarietyTest, GivesEveryCellTheApplicationsText)
{
    const std::string path = WriteVarietyWorkbook(GetParam());
    for (const NumberFormat format : {kComma, kPoint}) {
        // The number format is fixed when the workbook is opened, so each separator needs a new
        // one.
        auto book = OpenXlsxWorkbook(path, format);
        book->SelectSheet("GPM312 L");
        for (const auto& e : kVariety) {
            // A null point text means that both separators give the same text, as for "1E20".
            const char* expected = format.decimalSeparator == '.' && e.point != nullptr ? e.point : e.comma;
            EXPECT_EQ(book->CellText(e.row, e.column), expected)
                << "row " << e.row << " column " << e.column << " separator " << format.decimalSeparator;
        }
    }
}

TEST_P(XlsxVarietyTest, ReadsRowsInAnyOrderAndSwitchesSheets)
{
    auto book = OpenXlsxWorkbook(WriteVarietyWorkbook(GetParam()), kComma);
    EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"GPM312 L", "GPM312 U"}));
    // The name is stored in capitals, so this also checks that selecting ignores case.
    book->SelectSheet("gpm312 l");
    EXPECT_EQ(book->CellText(5, 2), "after the gap");
    EXPECT_EQ(book->CellText(2, 3), "ab");  // an earlier row starts the walk over
    EXPECT_EQ(book->CellText(2, 2), "5");   // an earlier column of the same row
    EXPECT_EQ(book->CellText(1, 2), "Vardenis");
    // Rows of the first sheet have been read by now; none of them may show through in the second,
    // whose row 1 is empty.
    book->SelectSheet("GPM312 U");
    EXPECT_EQ(book->CellText(6, 2), "annex");
    EXPECT_EQ(book->CellText(1, 2), "");
}

// The parameter is passed on as constantMemory, so true is the variant with inline strings.
// GoogleTest allows only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(SharedAndInlineStrings, XlsxVarietyTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "InlineStrings" : "SharedStrings"; });

TEST(XlsxReader, MatchesSheetNamesIgnoringCase)
{
    auto parts = MinimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // The literal is split after \xBD because the "a" that follows is a hexadecimal digit and
    // would become part of the escape.
    ReplacePart(parts, "xl/workbook.xml",
                "<workbook xmlns:r=\"rel\"><sheets><sheet name=\"\xC5\xBD"
                "aliasis \xC4\x85\" r:id=\"rId1\"/>"
                "</sheets></workbook>");
    auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(parts), "book.xlsx", kComma);
    // The first and last letters differ in case outside ASCII, so folding A to Z alone would not
    // find the sheet.
    book->SelectSheet(
        "\xC5\xBE"
        "ALIASIS \xC4\x84");  // žALIASIS Ą
    EXPECT_EQ(book->CellText(1, 1), "1");
    try {
        book->SelectSheet("GPM312 L");
        FAIL() << "no such sheet";
    } catch (const SheetNotFound& error) {
        EXPECT_EQ(error.place().file, "book.xlsx");
        EXPECT_EQ(error.kind(), ReadErrorKind::SheetNotFound);
        // The detail is the name asked for, not one that the workbook has.
        EXPECT_EQ(error.detail(), "GPM312 L");
    }
    // Case is ignored but spaces are not: a trailing space makes a different name.
    EXPECT_TRUE(SheetNamesMatch("GPM312 U", "gpm312 u"));
    EXPECT_FALSE(SheetNamesMatch("GPM312 U", "GPM312 U "));
    EXPECT_FALSE(SheetNamesMatch("GPM312 U", "GPM312 L"));
}

TEST(XlsxReader, RaisesErrorValuesWithTheirSheetAndCell)
{
    // H57 has a formula in front of its error value and I57 has none; both must raise the value
    // itself.
    auto book = OpenXlsxWorkbookFromMemory(
        test::MakeZip(MinimalParts("<row r=\"57\"><c r=\"G57\"><v>1</v></c><c r=\"H57\" t=\"e\"><f>NA()</f>"
                                   "<v>#N/A</v></c><c r=\"I57\" t=\"e\"><v>#DIV/0!</v></c></row>")),
        "book.xlsx", kComma);
    book->SelectSheet("GPM312 L");
    // The error cells further along the row must not spoil a plain number before them.
    EXPECT_EQ(book->CellText(57, 7), "1");
    const struct {
        int column;
        const char* cell;
        const char* value;
    } cases[] = {{8, "H57", "#N/A"}, {9, "I57", "#DIV/0!"}};
    for (const auto& c : cases) {
        try {
            // I57 is asked for after H57 has thrown, so one error value must not block the cells
            // behind it.
            book->CellText(57, c.column);
            FAIL() << "an error value has no text";
        } catch (const CellErrorValue& error) {
            EXPECT_EQ(error.kind(), ReadErrorKind::ErrorValue);
            EXPECT_EQ(error.detail(), c.value);
            // the workbook's content, not damage to the file
            EXPECT_EQ(error.place().file, "");
            EXPECT_EQ(error.place().sheet, "GPM312 L");
            EXPECT_EQ(error.place().cell, c.cell);
        }
    }
}

TEST(XlsxReader, ReadsWhatOtherWritersProduce)
{
    // namespace prefixes, rows and cells without references, an absolute target,
    // escaped characters, phonetic runs, ISO dates and the 1904 date system
    const std::string sheet =
        "<x:row><x:c><x:v>1</x:v></x:c><x:c t=\"s\"><x:v>0</x:v></x:c></x:row>"
        "<x:row r=\"3\"><x:c r=\"C3\"><x:v>3</x:v></x:c><x:c><x:v>4.50</x:v></x:c><x:c "
        "s=\"1\"><x:v>43538</x:v></x:c></x:row>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t>Line_x000D_</x:t></x:r><x:r><x:t xml:space=\"preserve\"> "
        "two</x:t></x:r>"
        "</x:is></x:c><x:c t=\"d\" s=\"1\"><x:v>2023-03-15T06:00:00</x:v></x:c><x:c "
        "t=\"str\"><x:v>a_x005F_x000D_b</x:v></x:c>"
        "<x:c t=\"n\"><x:v>1.5E-07</x:v></x:c></x:row>";
    // The phonetic run must stay out of "Kanji". Style 1 has to be counted within cellXfs, where
    // it is the date format 164; counting the cellStyleXfs entry too would make it the plain
    // format 0.
    auto parts = MinimalParts("", "<si><r><t>Kan</t></r><r><t>ji</t></r><rPh><t>KANJI</t></rPh></si>",
                              "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                              "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>");
    ReplacePart(parts, "xl/worksheets/sheet1.xml",
                "<x:worksheet xmlns:x=\"main\"><x:sheetData>" + sheet + "</x:sheetData></x:worksheet>");
    // The 1904 date system starts 1462 days later, so serial 43538 is the same day as 45000 in the
    // usual system, 2023-03-15.
    ReplacePart(parts, "xl/workbook.xml",
                "<workbook xmlns:r=\"rel\"><workbookPr date1904=\"true\"/><sheets><sheet name=\"GPM312 L\" "
                "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The 12 characters replaced are the opening quote and "worksheets/", which turns the relative
    // target into an absolute one. If the text were not found, replace would throw and the test
    // would fail.
    for (auto& part : parts)
        if (part.first == "xl/_rels/workbook.xml.rels")
            part.second.replace(part.second.find("\"worksheets/"), 12, "\"/xl/worksheets/");

    auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(parts), "other.xlsx", kComma);
    book->SelectSheet("GPM312 L");
    const Expected expected[] = {
        {1, 1, "1", nullptr},          {1, 2, "Kanji", nullptr},
        {2, 1, "", nullptr},           {3, 3, "3", nullptr},
        {3, 4, "4,5", nullptr},        {3, 5, "2023-03-15", nullptr},
        {4, 1, "Line\r two", nullptr}, {4, 2, "2023-03-15 06:00:00", nullptr},
        {4, 3, "a_x000D_b", nullptr},  {4, 4, "1,5E-7", nullptr},
    };
    // The workbook was opened with kComma, so the comma texts alone are compared.
    for (const auto& e : expected)
        EXPECT_EQ(book->CellText(e.row, e.column), e.comma) << "row " << e.row << " column " << e.column;
}

class XlsxStreamingTest : public ::testing::TestWithParam<bool> {
protected:
    // inflating on a second thread, or on the reading one
    PackageLimits Limits() const
    {
        PackageLimits limits;
        // The parameter picks the extremes of the limit: 0 puts even a small sheet on the second
        // thread, and the largest value keeps even a long one on the reading thread.
        limits.inflateAheadBytes = GetParam() ? 0 : UINT64_MAX;
        return limits;
    }
};

INSTANTIATE_TEST_SUITE_P(InflateAhead, XlsxStreamingTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "SecondThread" : "SameThread"; });

TEST_P(XlsxStreamingTest, ParsesOnlyAsFarAsTheRowsAsked)
{
    // a damaged tail is never reached by a walk that stops before it
    std::string rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
    auto parts = MinimalParts("");
    // The XML breaks off inside row 201, right after 200 sound rows.
    ReplacePart(parts, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "<row r=\"201\"><<<");
    auto book = OpenXlsxWorkbookFromMemory(test::MakeZip(parts), "tail.xlsx", kComma, Limits());
    book->SelectSheet("GPM312 L");
    // Rows 1 to 200 must read without an error although the damage follows directly; a reader that
    // parsed the whole sheet first would fail at row 1.
    for (int r = 1; r <= 200; ++r)
        ASSERT_EQ(book->CellText(r, 2), std::to_string(r));
    try {
        book->CellText(201, 2);
        FAIL() << "the damaged tail must be reported";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.kind(), ReadErrorKind::BadXml) << error.what();
        EXPECT_EQ(error.place().file, "tail.xlsx");
        EXPECT_EQ(error.place().part, "xl/worksheets/sheet1.xml");
        EXPECT_EQ(error.place().sheet, "GPM312 L");
    }
    // the damage stays reported; rows before it are still read, from the start
    EXPECT_THROW(book->CellText(202, 2), Error);
    // Going back to row 5 starts over from the top and stops well before the damage.
    EXPECT_EQ(book->CellText(5, 2), "5");
}

TEST_P(XlsxStreamingTest, WalksALongSheetForwardAndBack)
{
    // about 1 MB of XML: several chunks inflated ahead, a restart while inflating
    std::string rows;
    for (int r = 1; r <= 16000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>Payee " + n + "</t></is></c><c r=\"Q" +
                n + "\"><v>" + n + ".25</v></c></row>";
    }
    const std::string bytes = test::MakeZip(MinimalParts(rows));
    auto book = OpenXlsxWorkbookFromMemory(bytes, "long.xlsx", kComma, Limits());
    book->SelectSheet("GPM312 L");
    // Steps of 5 make the walk pass over stored rows that nobody asks for: 1, 6, 11 and so on up
    // to 15996.
    for (int r = 1; r <= 16000; r += 5) {
        ASSERT_EQ(book->CellText(r, 2), "Payee " + std::to_string(r));
        ASSERT_EQ(book->CellText(r, 17), std::to_string(r) + ",25");
    }
    // A row past the last one takes the read to the end of the sheet, and the next request then
    // has to start over from the top.
    EXPECT_EQ(book->CellText(16001, 2), "");
    EXPECT_EQ(book->CellText(3, 17), "3,25");
    EXPECT_EQ(book->CellText(9000, 2), "Payee 9000");
    book->SelectSheet("GPM312 L");  // leaves a walk half done
    EXPECT_EQ(book->CellText(1, 2), "Payee 1");

    // a damaged byte of a stored sheet shows when its checksum is read at the end
    auto parts = MinimalParts(rows);
    // The sheet is stored without compression, so its text can be found and changed directly in
    // the bytes of the package.
    std::string damaged = test::MakeZip(parts, nullptr, true);
    // Turning P into p keeps the XML well formed, so the checksum is the one thing that can reveal
    // the change.
    damaged[damaged.find("Payee 15999")] = 'p';
    book = OpenXlsxWorkbookFromMemory(damaged, "long.xlsx", kComma, Limits());
    book->SelectSheet("GPM312 L");
    // The changed text is still given, because the read has not yet reached the end where the
    // checksum is compared.
    EXPECT_EQ(book->CellText(15999, 2), "payee 15999");
    try {
        // Row 16001 lies past the last row, so looking for it reads the sheet to its end and
        // brings the mismatch out.
        book->CellText(16001, 2);
        FAIL() << "the damage must be reported";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.kind(), ReadErrorKind::DamagedPackage) << error.what();
        EXPECT_EQ(error.place().file, "long.xlsx");
        EXPECT_EQ(error.place().part, "xl/worksheets/sheet1.xml");
        EXPECT_EQ(error.place().sheet, "GPM312 L");
    }
}

}  // namespace
}  // namespace somvara
