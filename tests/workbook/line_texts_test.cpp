/*
 * Holds LineTexts, which reads a whole line in one call, to what CellText gives cell by cell: the
 * same texts, empty ones from a failing cell on, and the same error. ExpectLinesAsCells opens a
 * workbook twice and takes both readers through the same lines in the same order. The xlsx, ods
 * and xls workbooks are built in memory, and a fake stands for readers without line reading of
 * their own. All are wrapped by BoundCellTexts, which refuses texts above kLongestCellText. Line
 * order matters, because the readers and the texts vector live on from one line to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "support/fake_workbook.h"
#include "support/ods_package.h"
#include "support/xlsx_package.h"
#include "workbook/bounded_texts.h"
#include "workbook/ods/workbook.h"
#include "workbook/xls/workbook.h"
#include "workbook/xls/xls_biff_builder.h"
#include "workbook/xlsx/workbook.h"

namespace somvara {
namespace {

constexpr NumberFormat kComma{','};
// The sheet built for each format must bear this name, since the readers select it before a line
// is asked for.
const std::string kSheet = "GPM312 L";

// What reading a line gives: its texts (those from a failing cell on empty) and the error
// it stopped at, with its type, kind, place and message.
struct LineRead {
    std::vector<std::string> texts;
    std::string error;
};

// Lets EXPECT_EQ compare texts and error together, so a right error with wrong leftovers still
// fails.
bool operator==(const LineRead& a, const LineRead& b) { return a.texts == b.texts && a.error == b.error; }

// Used by the test library to print a mismatch. Texts are cut to 40 characters because some cases
// exceed the longest text allowed.
std::ostream& operator<<(std::ostream& out, const LineRead& read)
{
    for (const auto& text : read.texts)
        out << '[' << text.substr(0, 40) << (text.size() > 40 ? "...]" : "]");
    return out << " error: " << (read.error.empty() ? "none" : read.error);
}

// Flattens an error into one string, so that a difference in type, message, kind, detail or place
// shows up as unequal text.
std::string Describe(const std::exception& error)
{
    // typeid on a reference gives the type actually thrown, not std::exception.
    std::string text = std::string(typeid(error).name()) + " | " + error.what();
    if (const auto* read = dynamic_cast<const ReadError*>(&error))
        text += " | kind " + std::to_string(static_cast<int>(read->kind())) + " | " + read->detail();
    // The place is read through Error and not ReadError, so errors outside ReadError are compared
    // by place too.
    if (const auto* core = dynamic_cast<const Error*>(&error))
        text += " | " + core->place().file + " | " + core->place().sheet + " | " + core->place().cell + " | " +
                core->place().part + ":" + std::to_string(core->place().line);
    return text;
}

// Sets the expected result. Reading stops at the first cell that throws, so in a line of 8 failing
// at its third cell two texts are kept.
LineRead CellByCell(Workbook& book, int row, int firstColumn, std::size_t width)
{
    LineRead read;
    try {
        for (std::size_t i = 0; i < width; ++i)
            read.texts.push_back(book.CellText(row, firstColumn + static_cast<int>(i)));
    } catch (const std::exception& error) {
        read.error = Describe(error);
    }
    // Pads with empty texts from the failing cell on, which is the state LineTexts has to leave
    // behind.
    read.texts.resize(width);
    return read;
}

// `texts` is kept from line to line, as the line reader keeps it
LineRead WholeLine(Workbook& book, int row, int firstColumn, std::vector<std::string>& texts)
{
    // The size of `texts` tells LineTexts how many cells to read. The vector is copied after the
    // try block, so its state after an error is compared as well.
    LineRead read;
    try {
        book.LineTexts(row, firstColumn, texts);
    } catch (const std::exception& error) {
        read.error = Describe(error);
    }
    read.texts = texts;
    return read;
}

// Rows and columns count from 1. The tests also pass 0 and numbers beyond a format's last row or
// column.
struct LineAt {
    int row;
    int firstColumn;
    std::size_t width;
};

using Opener = std::function<std::unique_ptr<Workbook>()>;

// Two readers of the same workbook, one asked cell by cell and one line by line, give
// the same for each line in turn, whatever the line before left in the texts.
void ExpectLinesAsCells(const Opener& open, const std::vector<LineAt>& lines)
{
    // Separate readers, so that nothing the one has read ahead or remembered can help or disturb
    // the other.
    auto cells = open();
    auto whole = open();
    cells->SelectSheet(kSheet);
    whole->SelectSheet(kSheet);
    // resize fills only added entries, so on later lines the others still hold the previous line's
    // texts, a second kind of leftover that must be overwritten.
    std::vector<std::string> texts;
    for (const LineAt& line : lines) {
        SCOPED_TRACE("row " + std::to_string(line.row) + " from column " + std::to_string(line.firstColumn));
        // what a longer line before left behind must not show through
        texts.resize(line.width, std::string(40, 's'));
        const LineRead expected = CellByCell(*cells, line.row, line.firstColumn, line.width);
        EXPECT_EQ(WholeLine(*whole, line.row, line.firstColumn, texts), expected);
    }
}

// every xlsx case is read through the length check, as a file opened for use is
std::unique_ptr<Workbook> OpenXlsx(const std::string& sheetData)
{
    // Index 0 is vardas and index 1 Petras; the case that asks for index 7 therefore points
    // outside the table.
    const std::string sharedStrings = "<si><t>vardas</t></si><si><t>Petras</t></si>";
    // style 1 shows a date
    const std::string styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    return BoundCellTexts(OpenXlsxWorkbookFromMemory(
                              test::MakeZip(test::MinimalParts(sheetData, sharedStrings, styles)), "book.xlsx", kComma),
                          "book.xlsx");
}

// A cell carrying its own text instead of a shared string index. The text goes in unescaped, so it
// must not contain markup.
std::string Inline(const std::string& cell, const std::string& text)
{
    return "<c r=\"" + cell + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// One character over the limit, the shortest text that must be refused.
const std::string kTooLong(kLongestCellText + 1, 'x');

// Five repeated empty rows push the line down to row 6. A6 holds 1, so the cells passed in begin
// at column B.
std::unique_ptr<Workbook> OpenOdsLine6(const std::string& cells)
{
    return BoundCellTexts(
        OpenOdsWorkbookFromMemory(
            test::MakeOds(
                test::OdsTable(kSheet,
                               "<table:table-row table:number-rows-repeated=\"5\"><table:table-cell/></table:table-row>"
                               "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>" +
                                   cells + "</table:table-row>")),
            "book.ods", kComma),
        "book.ods");
}

// With `repeated` at 3 a single element stands for three neighbouring cells. The text is inserted
// unescaped.
std::string OdsText(const std::string& text, int repeated = 1)
{
    return "<table:table-cell table:number-columns-repeated=\"" + std::to_string(repeated) +
           "\" office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

const std::string kOdsError =
    "<table:table-cell table:formula=\"of:=1/0\" office:string-value=\"\" "
    "calcext:value-type=\"error\"><text:p>#N/A</text:p></table:table-cell>";

const std::string kRow1 =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c><c r=\"C1\" s=\"1\"><v>45000</v></c>"
    "<c r=\"D1\" t=\"b\"><v>1</v></c>" +
    Inline("E1", "x_x0041_") +
    "<c r=\"F1\" t=\"str\"><v>ab</v></c><c r=\"G1\"><v>0.30000000000000004</v></c>"
    "<c r=\"H1\"><v>1E+20</v></c><c r=\"J1\" s=\"1\"/><c r=\"L1\" t=\"s\"><v>1</v></c></row>";
const std::string kRow2 = "<row r=\"2\">" + Inline("A2", "Jonas") + "<c r=\"C2\" t=\"b\"><v>0</v></c></row>";
const std::string kRow3 = "<row r=\"3\"><c r=\"B3\" t=\"str\"><v>x</v></c><c r=\"D3\"><v>7</v></c></row>";
// There is no row 4, and row 6 lies past the end, so EveryRow meets a gap as well as rows after
// the last one.
const std::string kRow5 = "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>1</v></c><c r=\"B5\" s=\"1\"><v>3</v></c></row>";

// rows 1 to 6, each from columns 1, 2 and 4, as wide as `width`
std::vector<LineAt> EveryRow(std::size_t width = 8)
{
    // Rows rise for one first column and then start again at 1, so the reader is also asked for
    // rows it has already passed.
    std::vector<LineAt> lines;
    for (const int first : {1, 2, 4})
        for (int row = 1; row <= 6; ++row)
            lines.push_back({row, first, width});
    return lines;
}

TEST(LineTexts, XlsxLinesAreTheirCellsTexts)
{
    struct Case {
        const char* name;
        std::string sheetData;
        std::vector<LineAt> lines;
    };
    // No error is spelled out: both ways of reading merely have to agree. The last column is 16384
    // and the last row 1048576, so {1, 16380, 8} runs across the edge. Requests with 0 are
    // followed by a valid one, to show that the reader still works. 1,5 is a bad number despite
    // kComma, because a file stores numbers with a point. The row stored again needs a width of 12
    // to reach K1.
    const std::vector<Case> cases = {
        {"every kind of value, gaps and rows left out", kRow1 + kRow2 + kRow3 + kRow5, EveryRow()},
        {"a line reaching past the stored cells", kRow1, {{1, 10, 4}, {1, 12, 1}, {1, 13, 5}, {1, 1, 20}}},
        {"a line beyond the last column", kRow1, {{1, 16380, 8}, {1, 16384, 1}, {1, 16385, 3}}},
        {"a row beyond the last row", kRow1, {{1048576, 1, 3}, {1048577, 1, 3}}},
        {"no cell left of the first column", kRow1, {{1, 0, 3}, {0, 1, 3}, {1, 1, 3}}},
        {"an error value",
         kRow1 + "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"D2\" t=\"e\"><v>#N/A</v></c>" + Inline("F2", "po") +
             "</row>" + kRow3,
         EveryRow()},
        {"a bad number", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>1,5</v></c></row>" + kRow2, EveryRow()},
        {"a bad shared string index",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row><row r=\"2\"><c r=\"B2\" t=\"s\"><v>x</v></c></row>",
         EveryRow()},
        {"a bad boolean and date",
         "<row r=\"1\"><c r=\"B1\" t=\"b\"><v>2</v></c><c r=\"C1\" t=\"d\"><v>x</v></c></row>", EveryRow()},
        {"a style not in the workbook", "<row r=\"1\"><c r=\"A1\" s=\"9\"><v>1.000001e-9</v></c></row>", EveryRow()},
        {"a text too long", "<row r=\"1\">" + Inline("C1", kTooLong) + "</row>" + kRow2, EveryRow()},
        {"a damaged row", kRow1 + "<row r=\"2\"><c r=\"A2\"><v>1</v></x></row>" + kRow3, EveryRow()},
        {"rows stored out of order", kRow1 + kRow3 + kRow5 + kRow2, EveryRow(4)},
        {"a row stored again later", kRow1 + kRow2 + kRow5 + "<row r=\"1\"><c r=\"K1\"><v>5</v></c></row>",
         EveryRow(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLinesAsCells([&] { return OpenXlsx(c.sheetData); }, c.lines);
    }
}

TEST(LineTexts, OtherFormatsLinesAreTheirCellsTexts)
{
    using namespace testing;
    // Row 1 holds a text, 2.5 twice from one repeated cell, and an error; rows 2 and 3 are one
    // repeated empty row; row 4 ends in a number that cannot be read.
    const std::string ods = test::MakeOds(test::OdsTable(
        kSheet,
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Ona</text:p>"
        "</table:table-cell><table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
        "office:value=\"2.5\"/><table:table-cell table:formula=\"of:=1/0\" office:string-value=\"\" "
        "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"7\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"x\"/></table:table-row>"));
    const Bytes xls = CompoundFile(
        {{"Workbook", WorkbookStream({}, {{u"GPM312 L",
                                           {NumberCell(0, 0, 1.5), LabelCell(0, 1, u"Šiauliai"),
                                            BoolErrCell(0, 3, 0x07, true), LabelCell(0, 4, u"po"), NumberCell(1, 3, 2),
                                            LabelCell(1, 0, u"b"), BoolErrCell(1, 1, 1, false), NumberCell(1, 3, 4.25),
                                            NumberCell(2, 2, 3), NumberCell(3, 0, 1e-9), BoolErrCell(3, 2, 0x99, true),
                                            // a record cut short: damage the reader meets again each time
                                            Record(0x0205, Join({U16(4), U16(0), U16(0)}))}}})}});
    // rows stored, empty, damaged and beyond the last row, whatever the row read before
    const std::vector<LineAt> lines = {{1, 1, 6},   {1, 2, 2}, {1, 3, 2},     {1, 4, 3},       {2, 1, 6},    {3, 1, 6},
                                       {4, 1, 6},   {4, 2, 3}, {5, 2, 1},     {5, 1, 6},       {5, 1, 6},    {1, 1, 6},
                                       {1, 299, 4}, {1, 1, 6}, {65537, 1, 6}, {1048577, 1, 2}, {1, 16383, 3}};
    ExpectLinesAsCells([&] { return BoundCellTexts(OpenOdsWorkbookFromMemory(ods, "book.ods", kComma), "book.ods"); },
                       lines);
    ExpectLinesAsCells([&] { return BoundCellTexts(OpenXlsWorkbookFromMemory(xls, "book.xls", kComma), "book.xls"); },
                       lines);
}

// A reader of cells from memory, asked as the other formats' readers are: it has no line
// reading of its own.
std::unique_ptr<Workbook> FakeLine(int tooLongColumn, int errorColumn)
{
    auto book = std::make_unique<testing::FakeWorkbook>();
    auto& sheet = book->AddSheet(kSheet);
    for (int column = 1; column <= 8; ++column)
        sheet.Line(6, {{column, "t" + std::to_string(column)}});
    // Comes after the loop so that it replaces the text already set in this column.
    sheet.Line(6, {{tooLongColumn, kTooLong}});
    sheet.Error(6, errorColumn);
    return book;
}

TEST(LineTexts, TheFailingCellFurthestLeftGivesTheError)
{
    // Errors and overlong texts are put in C and G in both orders. Checking lengths only after the
    // whole line had been read would report the error in G and miss the long text in C.
    struct Case {
        const char* name;
        Opener open;
        ReadErrorKind kind;
        // An overlong text carries the name given to BoundCellTexts, while an error value is
        // placed by sheet and cell alone, so its file is empty.
        std::string file;
        std::string firstTexts;  // of columns A and B, the ones read before C fails
    };
    const std::string tooLongBeforeError =
        "<row r=\"6\"><c r=\"A6\"><v>1</v></c>" + Inline("C6", kTooLong) + "<c r=\"G6\" t=\"e\"><v>#N/A</v></c></row>";
    const std::string errorBeforeTooLong =
        "<row r=\"6\"><c r=\"A6\"><v>1</v></c><c r=\"C6\" t=\"e\"><v>#N/A</v></c>" + Inline("G6", kTooLong) + "</row>";
    const std::vector<Case> cases = {
        {"xlsx: a text too long before an error value", [&] { return OpenXlsx(tooLongBeforeError); },
         ReadErrorKind::TooLarge, "book.xlsx", "1|"},
        {"xlsx: an error value before a text too long", [&] { return OpenXlsx(errorBeforeTooLong); },
         ReadErrorKind::ErrorValue, "", "1|"},
        {"ods: a text too long before an error value",
         [] { return OpenOdsLine6("<table:table-cell/>" + OdsText(kTooLong) + OdsText("a", 3) + kOdsError); },
         ReadErrorKind::TooLarge, "book.ods", "1|"},
        {"ods: an error value before a text too long",
         [] { return OpenOdsLine6("<table:table-cell/>" + kOdsError + OdsText("a", 3) + OdsText(kTooLong)); },
         ReadErrorKind::ErrorValue, "", "1|"},
        {"cells from memory: a text too long before an error value",
         [] { return BoundCellTexts(FakeLine(3, 7), "memory"); }, ReadErrorKind::TooLarge, "memory", "t1|t2"},
        {"cells from memory: an error value before a text too long",
         [] { return BoundCellTexts(FakeLine(7, 3), "memory"); }, ReadErrorKind::ErrorValue, "", "t1|t2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = c.open();
        book->SelectSheet(kSheet);
        // The leftovers are themselves over the limit: a length check that looked at entries not
        // yet read would blame the wrong cell, and any entry not cleared would show below.
        std::vector<std::string> texts(8, kTooLong);
        try {
            book->LineTexts(6, 1, texts);
            ADD_FAILURE() << "no error";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.place().file, c.file);
            EXPECT_EQ(error.place().sheet, kSheet);
            EXPECT_EQ(error.place().cell, "C6");
        }
        // the cells left of it are read, none from it on
        EXPECT_EQ(texts[0] + "|" + texts[1], c.firstTexts);
        for (std::size_t i = 2; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], "") << "column " << i + 1;
        // Starting at D skips the failure in C, so the one in G must be reported; the line holding
        // just H has no failing cell.
        ExpectLinesAsCells(c.open, {{6, 1, 8}, {6, 4, 5}, {6, 8, 1}});
    }
}

}  // namespace
}  // namespace somvara
