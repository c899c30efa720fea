/*
 * Checks the cell texts, stored positions and sheet names that the .ods reader gives for
 * well-formed markup. Case tables hold the markup and the expected text; Row, Cell and OpenSheet
 * wrap it into a package in memory and select the sheet, after which cells are read by row and
 * column, both counted from 1. One test calls FormulaGivesTruthValue directly, without a workbook.
 * The reader walks through the sheets as it reads, so a sheet has to be selected before its cells,
 * and the later tests vary the order of selections and reads to show that the results do not
 * depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ods_package.h"
#include "workbook/ods/formula_result.h"
#include "workbook/ods/workbook.h"

namespace somvara {
namespace {

using test::MakeOds;
using test::OdsTable;

constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

// Returns the workbook with its only sheet already selected, so callers can read cells at once.
// The rows are markup and go in as given.
std::unique_ptr<Workbook> OpenSheet(const std::string& rows, NumberFormat format = kComma)
{
    auto book = OpenOdsWorkbookFromMemory(MakeOds(OdsTable("GPM312 L", rows)), "test.ods", format);
    book->SelectSheet("GPM312 L");
    return book;
}

std::string Row(const std::string& cells) { return "<table:table-row>" + cells + "</table:table-row>"; }

// Nothing is escaped: attributes are pasted into the start tag and content between the tags, so
// the content may be paragraphs or even a whole table.
std::string Cell(const std::string& attributes, const std::string& content = {})
{
    return "<table:table-cell " + attributes + ">" + content + "</table:table-cell>";
}

struct ValueCase {
    const char* name;
    const char* cell;   // one table:table-cell element
    const char* comma;  // its text with the decimal comma
    // A null here means that both separators give the text in comma, as for 1E20, which has no
    // decimal part, or for a string cell holding 1.5, whose point is text and stays.
    const char* point;  // with the decimal point, when it differs
};

// Every value type as the application stores it; the paragraph shown beside a typed value
// is its display, which never counts.
const ValueCase kValues[] = {
    {"integer",
     R"(<table:table-cell office:value-type="float" office:value="38001010000"><text:p>38 001 010 000</text:p></table:table-cell>)",
     "38001010000", nullptr},
    {"decimal",
     R"(<table:table-cell office:value-type="float" office:value="123.45"><text:p>123,5</text:p></table:table-cell>)",
     "123,45", "123.45"},
    {"negative", R"(<table:table-cell office:value-type="float" office:value="-2.5"/>)", "-2,5", "-2.5"},
    {"more digits than shown", R"(<table:table-cell office:value-type="float" office:value="0.30000000000000004"/>)",
     "0,3", "0.3"},
    {"exponent as written", R"(<table:table-cell office:value-type="float" office:value="1E+020"/>)", "1E20", nullptr},
    {"small exponent", R"(<table:table-cell office:value-type="float" office:value="1.5E-07"/>)", "1,5E-7", "1.5E-7"},
    {"percentage",
     R"(<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50%</text:p></table:table-cell>)",
     "0,5", "0.5"},
    {"currency",
     R"(<table:table-cell office:value-type="currency" office:currency="EUR" office:value="1234.5"><text:p>1 234,50 €</text:p></table:table-cell>)",
     "1234,5", "1234.5"},
    {"date",
     R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15"><text:p>15.03.23</text:p></table:table-cell>)",
     "2023-03-15", nullptr},
    {"date and time", R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15T12:30:15"/>)",
     "2023-03-15 12:30:15", nullptr},
    {"seconds round to the nearest",
     R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15T08:27:48.5"/>)", "2023-03-15 08:27:49",
     nullptr},
    {"rounding carries into the next year",
     R"(<table:table-cell office:value-type="date" office:date-value="2023-12-31T23:59:59.6"/>)", "2024-01-01",
     nullptr},
    {"midnight shows no time",
     R"(<table:table-cell office:value-type="date" office:date-value="2023-03-15T00:00:00"/>)", "2023-03-15", nullptr},
    {"a date before 1900 keeps its calendar",
     R"(<table:table-cell office:value-type="date" office:date-value="1899-12-31"/>)", "1899-12-31", nullptr},
    {"time of day",
     R"(<table:table-cell office:value-type="time" office:time-value="PT08H05M09S"><text:p>08:05:09</text:p></table:table-cell>)",
     "1899-12-30 08:05:09", nullptr},
    {"time rounds to the second", R"(<table:table-cell office:value-type="time" office:time-value="PT23H44M51.894S"/>)",
     "1899-12-30 23:44:52", nullptr},
    {"negative time is a number", R"(<table:table-cell office:value-type="time" office:time-value="-PT06H"/>)", "-0,25",
     "-0.25"},
    {"true",
     R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>PRAVDA</text:p></table:table-cell>)",
     "TRUE", nullptr},
    {"false", R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/>)", "FALSE", nullptr},
    // a boolean of a converted .xlsx, and formulas giving truth values, stored as 1 or 0
    {"TRUE() stored as a number",
     R"c(<table:table-cell table:formula="of:=TRUE()" office:value-type="float" office:value="1" calcext:value-type="float"><text:p>TRUE</text:p></table:table-cell>)c",
     "TRUE", nullptr},
    {"FALSE() stored as a number",
     R"c(<table:table-cell table:formula="of:=FALSE()" office:value-type="float" office:value="0"/>)c", "FALSE",
     nullptr},
    {"a comparison stored as a number",
     R"c(<table:table-cell table:formula="of:=[.A1]&gt;10" office:value-type="float" office:value="0"><text:p>0</text:p></table:table-cell>)c",
     "FALSE", nullptr},
    {"a comparison stored as a truth value",
     R"c(<table:table-cell table:formula="of:=[.A1]&gt;5" office:value-type="boolean" office:boolean-value="true" calcext:value-type="boolean"/>)c",
     "TRUE", nullptr},
    {"a number of a formula comparing inside it",
     R"c(<table:table-cell table:formula="of:=IF([.A1]&gt;5;1;0)" office:value-type="float" office:value="1"/>)c", "1",
     nullptr},
    {"a truth value made a number",
     R"c(<table:table-cell table:formula="of:=TRUE()*1" office:value-type="float" office:value="1"/>)c", "1", nullptr},
    {"a truth formula's other number stays a number",
     R"c(<table:table-cell table:formula="of:=OR([.A1])" office:value-type="float" office:value="2"/>)c", "2", nullptr},
    {"a percentage of a comparison stays a number",
     R"c(<table:table-cell table:formula="of:=[.A1]&gt;5" office:value-type="percentage" office:value="1"/>)c", "1",
     nullptr},
    {"text",
     R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>Žydrūnas</text:p></table:table-cell>)",
     "Žydrūnas", nullptr},
    {"text that looks like a number",
     R"(<table:table-cell office:value-type="string"><text:p>1.5</text:p></table:table-cell>)", "1.5", nullptr},
    {"formula number by its cached value",
     R"(<table:table-cell table:formula="of:=[.B1]/10" office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>)",
     "5", nullptr},
    {"formula text by its cached value",
     R"(<table:table-cell table:formula="of:=&quot;a&quot;&amp;&quot;b&quot;" office:value-type="string" office:string-value="ab"><text:p>x</text:p></table:table-cell>)",
     "ab", nullptr},
    {"an untyped paragraph is text", R"(<table:table-cell><text:p>loose</text:p></table:table-cell>)", "loose",
     nullptr},
    {"an empty text is empty", R"(<table:table-cell office:value-type="string"><text:p/></table:table-cell>)", "",
     nullptr},
    {"a formatted empty cell is empty", R"(<table:table-cell table:style-name="ce1"/>)", "", nullptr},
};

// Opens a new workbook for each pair of value and separator, so nothing read in one format can
// carry over into the other.
TEST(OdsValues, GiveTheTextsTheOtherFormatsGive)
{
    for (const ValueCase& c : kValues) {
        for (const NumberFormat format : {kComma, kPoint}) {
            // The case "decimal" is expected as 123.45 with the point and as 123,45 with the
            // comma; "integer" has no point text and is expected as 38001010000 both times.
            const char* expected = format.decimalSeparator == '.' && c.point != nullptr ? c.point : c.comma;
            // The empty cell in front moves the value to column 2, so the test also fails if an
            // empty cell is not counted as a column.
            auto book = OpenSheet(Row(std::string("<table:table-cell/>") + c.cell), format);
            EXPECT_EQ(book->CellText(1, 2), expected) << c.name << ", separator " << format.decimalSeparator;
        }
    }
}

// Only the formula is passed in, not its stored result. The reader weighs the result as well:
// among the values above, OR([.A1]) stored as 2 stays a number although its form gives a truth
// value.
TEST(OdsValues, FormulasGiveTruthValuesByTheirFormAlone)
{
    // The formulas stand here as plain characters, while the cell markup above has to write > as
    // &gt;. What counts is the outermost operation: [.A1]>=1+2 compares a sum and is true,
    // ([.A1]>5)*1 multiplies a comparison and is false. NOT(1)+NOT(0) begins and ends like a
    // single call, yet its first bracket closes before the plus. Comparison signs inside quoted
    // text or a quoted sheet name do not count, and a doubled quote does not end the name, as in
    // 'it''s>'. A formula that is empty or breaks off gives false.
    const struct {
        const char* formula;
        bool truth;
    } cases[] = {
        {"of:=TRUE()", true},
        {"of:=false()", true},
        {"of:=AND([.A1]>5;[.A1]<10)", true},
        {"of:=NOT(ISBLANK([.A1]))", true},
        {"of:=[.A1]<>[.B1]", true},
        {"of:=[.A1]>=1+2", true},
        {"of:=([.A1]>5)", true},
        {"oooc:=[.A1]=3", true},
        {"=1=1", true},
        {"of:=[.A1]+1", false},
        {"of:=IF([.A1]>5;1;0)", false},
        {"of:=TRUE()+0", false},
        {"of:=NOT(1)+NOT(0)", false},
        {"of:=([.A1]>5)*1", false},
        {"of:=\"a=b\"&\"\"", false},
        {"of:=[$'x>y'.A1]*1", false},
        {"of:=[$'it''s>'.A1]*1", false},
        {"of:=\"say \"\"<\"\"\"", false},
        {"of:=SUM([.A1:.A3])", false},
        {"of:=", false},
        {"of:=(", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaGivesTruthValue(c.formula), c.truth) << c.formula;
}

// The error is thrown as a CellErrorValue when the cell is read, not when the workbook is opened
// or the sheet selected.
TEST(OdsValues, AnErrorValueIsTheWorkbooksContent)
{
    // as the application writes a formula that fails
    auto book = OpenSheet(Row(R"(<table:table-cell office:value-type="float" office:value="1"/>)"
                              R"(<table:table-cell table:formula="of:=1/0" office:value-type="string" )"
                              R"(office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p>)"
                              R"(</table:table-cell>)"));
    // The cell beside the failing one still gives its text, so the error stays with its own cell
    // and does not spoil the row.
    EXPECT_EQ(book->CellText(1, 1), "1");
    try {
        book->CellText(1, 2);
        // Reached only when the read throws nothing; without this line a returned text would let
        // the test pass.
        FAIL() << "an error value gave a text";
    } catch (const CellErrorValue& error) {
        // In this markup #DIV/0! is written in the paragraph alone, so here the shown text does
        // count, unlike that of a typed value.
        EXPECT_EQ(error.detail(), "#DIV/0!");
        EXPECT_EQ(error.place().sheet, "GPM312 L");
        // The place is given in letters and digits: row 1, column 2 is B1.
        EXPECT_EQ(error.place().cell, "B1");
    }
}

struct TextCase {
    const char* name;
    const char* content;  // inside the cell
    const char* text;
};

// White space in the markup shrinks to one space and is dropped at the start of a paragraph, but
// one space stays at its end, hence "one two three " with a trailing space. The rule runs across
// elements: "a " followed by a span holding " b" gives "a b". Spaces written as text:s are exempt
// and come out in full, two for a count of 2 and one without a count. An empty paragraph still
// makes a line, so first, nothing, third gives two line breaks in a row.
const TextCase kTexts[] = {
    {"spans and links show their text",
     R"(<text:p>Rasa <text:span text:style-name="T1">&amp; <text:span>co</text:span></text:span> <text:a xlink:href="https://example.com/">UAB</text:a></text:p>)",
     "Rasa & co UAB"},
    {"written spaces are kept", R"(<text:p><text:s text:c="2"/>spaced<text:s/></text:p>)", "  spaced "},
    {"white space of the markup collapses", "<text:p>\n    one   two\t\tthree\n  </text:p>", "one two three "},
    {"across elements too", R"(<text:p>a <text:span> b</text:span></text:p>)", "a b"},
    {"a tab and a line break", R"(<text:p>a<text:tab/>b<text:line-break/>c</text:p>)", "a\tb\nc"},
    {"paragraphs are lines", R"(<text:p>first</text:p><text:p/><text:p>third</text:p>)", "first\n\nthird"},
    {"notes and comments are not the text",
     R"(<office:annotation><dc:creator>x</dc:creator><text:p>comment</text:p></office:annotation><text:p>shown<text:note><text:note-body><text:p>note</text:p></text:note-body></text:note></text:p>)",
     "shown"},
};

// The cells carry no office:string-value, so the text can only be put together from the
// paragraphs.
TEST(OdsTexts, FollowTheParagraphMarkup)
{
    for (const TextCase& c : kTexts) {
        auto book = OpenSheet(Row(Cell(R"(office:value-type="string")", c.content)));
        EXPECT_EQ(book->CellText(1, 1), c.text) << c.name;
    }
}

// Repeated rows and columns, covered cells, row groups and the empty tail that the
// application writes to the sheet's last row and column.
const std::string kRepeats =
    R"(<table:table-column table:number-columns-repeated="16384"/>)"
    R"(<table:table-header-rows><table:table-row>)"
    R"(<table:table-cell office:value-type="string"><text:p>head</text:p></table:table-cell>)"
    R"(<table:table-cell table:number-columns-repeated="16383"/></table:table-row></table:table-header-rows>)"
    R"(<table:table-row table:number-rows-repeated="2">)"
    R"(<table:table-cell/><table:table-cell table:number-columns-repeated="3" office:value-type="float" office:value="7"/>)"
    R"(<table:table-cell table:number-columns-repeated="16380"/></table:table-row>)"
    R"(<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
    R"(<table:table-row-group><table:table-row>)"
    R"(<table:table-cell office:value-type="string" table:number-columns-spanned="2"><text:p>merged</text:p></table:table-cell>)"
    R"(<table:covered-table-cell/><table:covered-table-cell office:value-type="string"><text:p>hidden</text:p></table:covered-table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p>after</text:p></table:table-cell>)"
    R"(</table:table-row></table:table-row-group>)"
    R"(<table:table-row table:number-rows-repeated="1048568"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)";

TEST(OdsRepeats, CountRowsAndColumnsAsTheApplicationShowsThem)
{
    // The rows add up as 1 header row, 2 repeated rows (2 and 3), 3 empty ones (4 to 6) and the
    // grouped row 7; header and group elements take no row of their own. In row 2 the empty cell
    // is column 1, the 7 repeated three times fills columns 2 to 4, and column 5 is empty again.
    // In row 7 the covered cells take columns 2 and 3 themselves, so the span of "merged" must not
    // be added on top: "after" stands in column 4.
    auto book = OpenSheet(kRepeats);
    const struct {
        int row;
        int column;
        const char* text;
    } cells[] = {
        {1, 1, "head"}, {1, 2, ""},       {2, 1, ""},      {2, 2, "7"}, {2, 4, "7"},
        {2, 5, ""},     {3, 3, "7"},      {4, 2, ""},      {6, 2, ""},  {7, 1, "merged"},
        {7, 2, ""},     {7, 3, "hidden"}, {7, 4, "after"}, {8, 1, ""},  {1048576, 16384, ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(book->CellText(c.row, c.column), c.text) << "row " << c.row << " column " << c.column;
}

// Listing gives real positions: one element that is repeated appears once for every row and column
// it stands for.
TEST(OdsRepeats, StoredCellsListEachRepeatedCell)
{
    auto book = OpenSheet(kRepeats);
    std::vector<std::pair<int, std::vector<int>>> stored;
    // NextStoredRow gives the first row with stored cells at or after the one asked for, and 0
    // when there is none. Asking for row + 1 keeps the loop moving; asking for row again would
    // return the same row for ever.
    for (int row = book->NextStoredRow(1); row != 0; row = book->NextStoredRow(row + 1))
        stored.emplace_back(row, book->StoredColumns(row));
    // Rows 4 to 6 and the empty tail are left out. Row 7 lacks column 2, a covered cell without
    // content, but lists column 3, whose covered cell holds a text.
    const std::vector<std::pair<int, std::vector<int>>> expected = {
        {1, {1}}, {2, {2, 3, 4}}, {3, {2, 3, 4}}, {7, {1, 3, 4}}};
    EXPECT_EQ(stored, expected);
}

// A repeated row with values stands for every row it repeats, up to the sheet's last row,
// while the whole empty sheet before it costs nothing.
TEST(OdsRepeats, RepeatedValuesReachTheLastRowAndColumn)
{
    // 1048000 + 576 = 1048576, so the value row covers rows 1048001 to 1048576 and ends exactly on
    // the last row; 16383 + 1 = 16384 does the same for the columns.
    auto book = OpenSheet(
        R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="576"><table:table-cell table:number-columns-repeated="16383"/>)"
        R"(<table:table-cell office:value-type="string"><text:p>corner</text:p></table:table-cell></table:table-row>)");
    // The reads stand on both sides of the border between the two row elements, then on the last
    // row, where a count that is off by one would show.
    EXPECT_EQ(book->CellText(1048000, 16384), "");
    EXPECT_EQ(book->CellText(1048001, 16384), "corner");
    EXPECT_EQ(book->CellText(1048576, 16384), "corner");
    EXPECT_EQ(book->CellText(1048576, 16383), "");
    // Asked after the last row has been read, so the answer must not depend on where the walk
    // stands.
    EXPECT_EQ(book->NextStoredRow(1), 1048001);
}

TEST(OdsSheets, AreFoundByNameAndReadInAnyOrder)
{
    const std::string tables =
        OdsTable("Pradžia", Row(Cell(R"(office:value-type="string")", "<text:p>first</text:p>"))) +
        OdsTable("GPM312 L", Row(Cell(R"(office:value-type="float" office:value="1")")) +
                                 Row(Cell(R"(office:value-type="float" office:value="2")"))) +
        OdsTable("GPM312 U", "") +
        // a table inside a cell is no sheet
        OdsTable("Paskutinis", Row(Cell("", OdsTable("Vidinis", "")) +
                                   Cell(R"(office:value-type="string")", "<text:p>last</text:p>")));
    // The names are expected in document order and as written, without the table nested in a cell
    // of the last sheet.
    auto book = OpenOdsWorkbookFromMemory(test::MakeOds(tables), "test.ods", kComma);
    EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"Pradžia", "GPM312 L", "GPM312 U", "Paskutinis"}));

    // Sheet names match whatever the case of their letters.
    book->SelectSheet("gpm312 l");
    EXPECT_EQ(book->CellText(2, 1), "2");
    EXPECT_EQ(book->CellText(1, 1), "1");  // an earlier row starts the walk over
    EXPECT_EQ(book->CellText(2, 1), "2");
    book->SelectSheet("PASKUTINIS");
    // The cell holding the nested table still counts as column 1, so "last" is in column 2.
    EXPECT_EQ(book->CellText(1, 2), "last");
    book->SelectSheet("GPM312 U");
    // A sheet without rows is no error: its cells read as empty and it has no stored row.
    EXPECT_EQ(book->CellText(1, 1), "");
    EXPECT_EQ(book->NextStoredRow(1), 0);
    EXPECT_THROW(book->SelectSheet("Vidinis"), SheetNotFound);
    // A part of a name is not enough, even though two sheets begin with GPM312.
    EXPECT_THROW(book->SelectSheet("GPM312"), SheetNotFound);
}

// One step of a case: an optional selection followed by an optional read. The three fields
// together decide what the step expects.
struct SheetStep {
    const char* select;  // the sheet selected before the read, or nullptr to read on
    // Row 0 reads nothing, so the step only selects; its null text then does not mean a missing
    // sheet.
    int row;             // read in column 1
    const char* text;    // nullptr: the sheet is not found
};

struct SheetOrderCase {
    const char* name;
    // Run in order on one workbook, so each step starts from where the one before left the parse.
    std::vector<SheetStep> steps;
};

// Moving on to a sheet further down parses on from where the read stands, wherever that
// is; any other sheet starts the parse over. Each way gives the same cells and names.
TEST(OdsSheets, MovingOnFromAnyPointGivesTheSameCells)
{
    // Makes a whole row whose first cell holds the value, so text("L1") reads as L1 in column 1.
    const auto text = [](const char* value) {
        return Row(Cell(R"(office:value-type="string")", std::string("<text:p>") + value + "</text:p>"));
    };
    // In GPM312 L the first two rows lie inside a row group and the third after it. Leaving the
    // sheet after L1 therefore leaves the parse within an open group, while row numbers run on
    // through its end and make L3 row 3.
    const std::string tables = OdsTable("Pradžia", text("a")) +
                               OdsTable("GPM312 L", "<table:table-row-group>" + text("L1") + text("L2") +
                                                        "</table:table-row-group>" + text("L3")) +
                               OdsTable("GPM312 U", text("U1") + text("U2")) + OdsTable("Paskutinis", text("P1"));
    // The cases cover leaving a sheet at its end, in the middle and before its first row, going
    // back, selecting the same sheet again, and a failed selection, after which the workbook must
    // still find the next sheet.
    const SheetOrderCase cases[] = {
        {"each read to its end",
         {{"GPM312 L", 1, "L1"}, {nullptr, 3, "L3"}, {nullptr, 4, ""}, {"GPM312 U", 2, "U2"}, {"Paskutinis", 1, "P1"}}},
        {"from inside a row group", {{"GPM312 L", 1, "L1"}, {"GPM312 U", 1, "U1"}, {nullptr, 2, "U2"}}},
        {"before any row is read", {{"GPM312 L", 0, nullptr}, {"Paskutinis", 1, "P1"}}},
        {"back to an earlier sheet", {{"GPM312 U", 2, "U2"}, {"gpm312 l", 2, "L2"}, {"GPM312 U", 1, "U1"}}},
        {"the same sheet again", {{"GPM312 L", 3, "L3"}, {"GPM312 L", 1, "L1"}}},
        {"past a missing sheet", {{"GPM312 L", 1, "L1"}, {"Nėra", 1, nullptr}, {"GPM312 U", 1, "U1"}}},
        {"to the first sheet after the last", {{"Paskutinis", 1, "P1"}, {"Pradžia", 1, "a"}}},
        {"the annex read to its end", {{"GPM312 L", 3, "L3"}, {"GPM312 U", 2, "U2"}, {nullptr, 3, ""}}},
    };
    for (const SheetOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new workbook for each case, so the starting point is the same whatever the earlier
        // cases read.
        auto book = OpenOdsWorkbookFromMemory(MakeOds(tables), "test.ods", kComma);
        for (const SheetStep& step : c.steps) {
            // The test for row 0 tells the two uses of a null text apart: {"Nėra", 1, nullptr}
            // expects SheetNotFound, while {"GPM312 L", 0, nullptr} must select without an error.
            if (step.select != nullptr && step.text == nullptr && step.row != 0) {
                EXPECT_THROW(book->SelectSheet(step.select), SheetNotFound);
                // The step ends here, since a null text cannot be compared with a cell.
                continue;
            }
            if (step.select != nullptr)
                book->SelectSheet(step.select);
            if (step.row != 0) {
                EXPECT_EQ(book->CellText(step.row, 1), step.text) << step.row;
            }
        }
        // wherever the parse stands, the names are those of every sheet
        EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"Pradžia", "GPM312 L", "GPM312 U", "Paskutinis"}));
    }
}

}  // namespace
}  // namespace somvara
