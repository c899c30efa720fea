/*
 * Gives the .xlsx reader damaged, oversized and inconsistent packages and checks that each is
 * refused with the right kind of error and the right place. Most packages start from a small valid
 * set of parts in which one thing is changed, so the error can be traced to that change. A table
 * covers the known faults, and two sweeps cut short or alter a workbook written by libxlsxwriter.
 * A test of packages just inside the limits keeps the bounds from being drawn too tight.
 */
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <fstream>
#include <functional>

#include "workbook/xlsx/workbook.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

using test::MinimalParts;
using test::Parts;
using test::ReplacePart;

constexpr NumberFormat kComma{','};

// Opens the bytes and reads every cell of rows 1 to 3 of every sheet.
void ReadEverything(const std::string& bytes, PackageLimits limits = {})
{
    // The tests expect this file name in the place of every error that comes out of here.
    auto book = OpenXlsxWorkbookFromMemory(bytes, "bad.xlsx", kComma, limits);
    for (const auto& name : book->SheetNames()) {
        book->SelectSheet(name);
        // Four columns are enough because the table puts its faulty cells no further right than D,
        // unless the reference itself is the fault. A fault in a cell's value shows only when that
        // cell is asked for, so new cases have to stay within this block.
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 4; ++column)
                book->CellText(row, column);
    }
}

// `bytes` is a function, so a package is built only when its case runs. A case that sets no limits
// runs with the defaults.
struct BadCase {
    const char* name;
    std::function<std::string()> bytes;
    ReadErrorKind kind;
    const char* part;   // the error's part of the package, when known
    const char* sheet;  // its sheet
    const char* cell;   // and its cell
    PackageLimits limits{};
};

constexpr auto kDamaged = ReadErrorKind::DamagedPackage;
constexpr auto kBadXml = ReadErrorKind::BadXml;
constexpr auto kBadRecord = ReadErrorKind::BadRecord;
constexpr auto kTooLarge = ReadErrorKind::TooLarge;
constexpr auto kOtherFormat = ReadErrorKind::UnsupportedFormat;

std::string Sheet(const std::string& rows) { return test::MakeZip(MinimalParts(rows)); }

// The other parts stay valid, so an error can only come from the new content or from what it
// refers to.
std::string Replaced(const std::string& part, const std::string& content)
{
    auto parts = MinimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    ReplacePart(parts, part, content);
    return test::MakeZip(parts);
}

// Only the part itself goes; whatever names it in the other parts stays and now points to nothing.
std::string Without(const std::string& part)
{
    auto parts = MinimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    std::erase_if(parts, [&](const auto& p) { return p.first == part; });
    return test::MakeZip(parts);
}

// Nested(2) gives <a><a></a></a>. The result is always well formed, so depth is the only thing a
// reader can object to.
std::string Nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

// Two sheets that name the same part: each read of it counts against the budget.
std::string TwoSheetsOnOnePart(const std::string& rows)
{
    // Both sheets use rId1, so reading the second one inflates the same part once more.
    auto parts = MinimalParts(rows);
    ReplacePart(parts, "xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"GPM312 L\" r:id=\"rId1\"/>"
                "<sheet name=\"GPM312 U\" r:id=\"rId1\"/></sheets></workbook>");
    return test::MakeZip(parts);
}

// The package with the central directory entry of the sheet holding 0xFFFFFFFF (the
// zip64 mark) at `at` of the entry: 20 compressed size, 24 size, 42 local header offset.
std::string MarkedZip64WithoutItsField(std::size_t at)
{
    std::string bytes = Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // The signature of a central directory entry. Local headers begin with PK\3\4 and are not
    // matched, so they keep their true sizes.
    const std::string entry = std::string("PK\1\2");
    const std::string name = "xl/worksheets/sheet1.xml";
    // The fixed fields of an entry take 46 bytes and the name comes right after them, which is how
    // the sheet's entry is told from the others. Four bytes replace four, so nothing in the
    // package moves and the offsets stay right.
    for (std::size_t found = bytes.find(entry); found != std::string::npos; found = bytes.find(entry, found + 1))
        if (bytes.compare(found + 46, name.size(), name) == 0)
            bytes.replace(found + at, 4, 4, '\xFF');
    return bytes;
}

// Low enough for a small package to break: 200,000 spaces are well past the floor of 4096 bytes
// and deflate far better than 20 to 1.
PackageLimits SmallLimits()
{
    PackageLimits limits;
    limits.ratioFloorBytes = 4096;
    limits.maxRatio = 20;
    return limits;
}

TEST(XlsxBadInput, EachGivesAClearErrorWithItsPlace)
{
    const std::string spaces(200'000, ' ');
    // Several cases sit just past a bound. XFD is the last column, so the cell without a reference
    // after XFD1 would be column 16385; row 1048577 is one more than a sheet has. With a workbook
    // floor of 300,000 bytes the padded part of some 200,000 fits once, and its second reading
    // brings the total to about 400,000, so the error names GPM312 U and not GPM312 L.
    const BadCase cases[] = {
        {"not a zip", [] { return std::string("PK\3\4 this is no zip at all"); }, kDamaged, "", "", ""},
        {"empty file", [] { return std::string(); }, kOtherFormat, "", "", ""},
        {"zip without a workbook",
         [] {
             return test::MakeZip({{"a.txt", "hello"}});
         },
         kDamaged, "xl/workbook.xml", "", ""},
        {"sizes marked zip64 without a zip64 field", [] { return MarkedZip64WithoutItsField(20); }, kDamaged,
         "xl/worksheets/sheet1.xml", "", ""},
        {"offset marked zip64 without a zip64 field", [] { return MarkedZip64WithoutItsField(42); }, kDamaged,
         "xl/worksheets/sheet1.xml", "", ""},
        {"no workbook relationship", [] { return Replaced("_rels/.rels", "<Relationships/>"); }, kDamaged,
         "_rels/.rels", "", ""},
        {"malformed workbook", [] { return Replaced("xl/workbook.xml", "<workbook><sheets>"); }, kBadXml,
         "xl/workbook.xml", "", ""},
        {"document type", [] { return Replaced("xl/workbook.xml", "<!DOCTYPE workbook><workbook/>"); }, kBadXml,
         "xl/workbook.xml", "", ""},
        {"entity declarations",
         [] {
             // The shared strings are given here so that the package has such a part to replace.
             // Expanded, &b; would be 32 letters; the part is to be refused for its document type,
             // however small the result.
             auto parts = MinimalParts("<row/>", "<si><t>a</t></si>");
             ReplacePart(
                 parts, "xl/sharedStrings.xml",
                 "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><sst><si><t>&b;</t></si></sst>");
             return test::MakeZip(parts);
         },
         kBadXml, "xl/sharedStrings.xml", "", ""},
        {"undeclared entity", [] { return Replaced("xl/workbook.xml", "<workbook>&x;</workbook>"); }, kBadXml,
         "xl/workbook.xml", "", ""},
        {"missing sheet part", [] { return Without("xl/worksheets/sheet1.xml"); }, kDamaged, "xl/worksheets/sheet1.xml",
         "GPM312 L", ""},
        {"sheet naming a relationship that is not there",
         [] {
             // The workbook part is well formed and lists the sheet, so the error can name the
             // sheet but no part.
             return Replaced("xl/workbook.xml",
                             "<workbook xmlns:r=\"r\"><sheets><sheet name=\"GPM312 L\" r:id=\"rId9\"/>"
                             "</sheets></workbook>");
         },
         kBadRecord, "", "GPM312 L", ""},
        {"malformed sheet", [] { return Sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"); }, kBadXml,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"column letters beyond XFD", [] { return Sheet("<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>"); },
         kBadRecord, "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"row 0 in a reference", [] { return Sheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"reference without letters", [] { return Sheet("<row r=\"1\"><c r=\"11\"><v>1</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"garbage row number", [] { return Sheet("<row r=\"x1\"><c><v>1</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"row beyond the sheet", [] { return Sheet("<row r=\"1048577\"><c><v>1</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"column beyond the sheet",
         [] { return Sheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"unknown cell type", [] { return Sheet("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"); }, kBadRecord,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"shared string out of range",
         [] {
             // There is one shared string, so index 0 is the only valid one and 5 is out of range.
             return test::MakeZip(
                 MinimalParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"));
         },
         kBadRecord, "", "GPM312 L", "A1"},
        {"shared strings missing", [] { return Sheet("<row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c></row>"); },
         kBadRecord, "", "GPM312 L", "C2"},
        {"garbage number", [] { return Sheet("<row r=\"3\"><c r=\"D3\"><v>12,5</v></c></row>"); }, kBadRecord, "",
         "GPM312 L", "D3"},
        {"garbage boolean", [] { return Sheet("<row r=\"1\"><c r=\"B1\" t=\"b\"><v>2</v></c></row>"); }, kBadRecord, "",
         "GPM312 L", "B1"},
        {"style not in the styles", [] { return Sheet("<row r=\"1\"><c r=\"A1\" s=\"7\"><v>2</v></c></row>"); },
         kBadRecord, "", "GPM312 L", "A1"},
        {"garbage style index", [] { return Sheet("<row r=\"1\"><c r=\"A1\" s=\" 1\"><v>2</v></c></row>"); },
         kBadRecord, "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"too long a value",
         [] { return Sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" + std::string(300'000, 'a') + "</v></c></row>"); },
         kTooLarge, "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"password", [] { return test::MakeZip(MinimalParts("<row/>"), "secret"); }, ReadErrorKind::PasswordProtected,
         "_rels/.rels", "", ""},
        {"zip bomb", [spaces] { return Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + spaces); }, kTooLarge,
         "xl/worksheets/sheet1.xml", "GPM312 L", "", SmallLimits()},
        {"a tag longer than a token may be",
         [] { return Sheet("<row r=\"1\"><c r=\"A1\" x=\"" + std::string(3'000'000, 'x') + "\"/></row>"); }, kTooLarge,
         "xl/worksheets/sheet1.xml", "GPM312 L", "", PackageLimits{.maxTokenBytes = 1'000'000}},
        {"elements nested too deep in the sheet",
         [] { return Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + Nested(1000) + "</row>"); }, kTooLarge,
         "xl/worksheets/sheet1.xml", "GPM312 L", ""},
        {"elements nested too deep in the shared strings",
         [] { return test::MakeZip(MinimalParts("<row/>", "<si>" + Nested(300) + "</si>")); }, kTooLarge,
         "xl/sharedStrings.xml", "", ""},
        {"workbook inflating beyond its budget", [spaces] { return Sheet("<row r=\"1\"/>" + spaces); }, kTooLarge,
         "xl/worksheets/sheet1.xml", "GPM312 L", "", PackageLimits{.workbookRatio = 2, .workbookFloorBytes = 100'000}},
        {"one part read twice beyond the budget", [spaces] { return TwoSheetsOnOnePart("<row r=\"1\"/>" + spaces); },
         kTooLarge, "xl/worksheets/sheet1.xml", "GPM312 U", "",
         PackageLimits{.workbookRatio = 2, .workbookFloorBytes = 300'000}},
        {"part beyond the cap", [] { return Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"); }, kTooLarge,
         "xl/worksheets/sheet1.xml", "GPM312 L", "", PackageLimits{.sheetPartBytes = 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The package is built inside the try block too. Only ReadError is caught below, so an
            // exception of another type fails the test and ends the table there.
            ReadEverything(c.bytes(), c.limits);
            ADD_FAILURE() << "no error";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.place().file, "bad.xlsx");
            // The table shows a pattern to keep: faults met while parsing the sheet's XML name the
            // part and leave the cell empty, while faults in a cell's value, shared string or
            // style number name the cell and leave the part empty.
            EXPECT_EQ(error.place().part, c.part) << error.what();
            EXPECT_EQ(error.place().sheet, c.sheet);
            EXPECT_EQ(error.place().cell, c.cell);
        }
    }
}

TEST(XlsxBadInput, AZip64MarkWithoutItsFieldIsNamedInAFileToo)
{
    const std::string path = test::TempPath("zip64-mark.xlsx");
    // Offset 24 is the uncompressed size, the one marked field that the table does not try.
    std::ofstream(path, std::ios::binary) << MarkedZip64WithoutItsField(24);
    try {
        // Opening alone has to throw, before any sheet is selected.
        OpenXlsxWorkbookFile(path, kComma, PackageLimits{});
        FAIL() << "no error";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.kind(), kDamaged);
        EXPECT_EQ(error.place().file, path);
        EXPECT_EQ(error.place().part, "xl/worksheets/sheet1.xml");
        EXPECT_NE(error.detail().find("zip64"), std::string::npos) << error.detail();
    }
}

// libxlsxwriter counts rows and columns from 0, so these cells are A1, B2 and C3, all within the
// block that ReadEverything() reads. They cover a text, a number and a boolean.
std::string SmallRealWorkbook()
{
    const std::string path = test::TempPath("small.xlsx");
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "GPM312 L");
    worksheet_write_string(sheet, 0, 0, "name", nullptr);
    worksheet_write_number(sheet, 1, 1, 12.5, nullptr);
    worksheet_write_boolean(sheet, 2, 2, 1, nullptr);
    // Closing is what writes the file, so it has to come before the bytes are read back.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return test::ReadFile(path);
}

TEST(XlsxBadInput, BoundsLeaveOrdinaryWorkbooksAlone)
{
    // nesting as deep as extension lists go, and a part read in full twice within the floor
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + Nested(100) + "</row>";
    // About 100,000 bytes, so two readings come to some 200,000 and stay below the floor of
    // 300,000. The table's case with 200,000 spaces and the same limits is the one that must fail.
    const std::string padded = rows + std::string(100'000, ' ');
    auto book = OpenXlsxWorkbookFromMemory(TwoSheetsOnOnePart(padded), "good.xlsx", kComma,
                                           PackageLimits{.workbookRatio = 2, .workbookFloorBytes = 300'000});
    for (const char* sheet : {"GPM312 L", "GPM312 U"}) {
        book->SelectSheet(sheet);
        EXPECT_EQ(book->CellText(1, 1), "1");
        // Row 2 is not stored at all; an absent cell gives an empty text and no error.
        EXPECT_EQ(book->CellText(2, 1), "");
    }
}

TEST(XlsxBadInput, EveryTruncationGivesACleanError)
{
    const std::string whole = SmallRealWorkbook();
    // The whole file has to read without an error first, or the failures of its prefixes would
    // prove nothing.
    ReadEverything(whole);
    // Starts at the empty file and stops one byte short of the whole, so no prefix may pass. The
    // zip's closing record lies at the very end and is cut in each of them.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        try {
            ReadEverything(whole.substr(0, size));
            ADD_FAILURE() << "a prefix of " << size << " bytes was read as a workbook";
        } catch (const Error& error) {
            EXPECT_EQ(error.place().file, "bad.xlsx");
        }
    }
}

TEST(XlsxBadInput, EveryCorruptedByteGivesTextOrACleanError)
{
    const std::string whole = SmallRealWorkbook();
    int errors = 0;
    // a prime stride reaches headers, compressed data and the directory alike
    for (std::size_t at = 0; at < whole.size(); at += 7) {
        std::string damaged = whole;
        // XOR with a value other than 0 changes the byte whatever it was, so no round reads the
        // intact file.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        try {
            // Reading without an error is accepted here, and the texts are not compared; what
            // counts is that a failure comes as an Error naming the file.
            ReadEverything(damaged);
        } catch (const Error& error) {
            EXPECT_EQ(error.place().file, "bad.xlsx");
            ++errors;
        }
    }
    // Without this the test would also pass if no damage were ever noticed.
    EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace somvara
