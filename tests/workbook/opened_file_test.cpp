/*
 * Checks that an opened workbook goes on giving the contents it was opened with after the file at
 * its path has been replaced. Three builders turn the same two texts into the bytes of an xlsx, an
 * ods and an xls file, and a padding count makes the replacement differ in size and layout. For
 * each format and each way of replacing, the test writes the first file, opens it, replaces it on
 * disk and then reads both sheets. The order is the point: the sheets are selected and the second
 * reader is opened after the replacement, so a reader that went back to the path would give the
 * new texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/ods_package.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/opened_workbook.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

// B6 of each sheet holds its text; `padding` rows below make files of other sizes and layouts
using Book = std::function<std::string(const std::string& left, const std::string& annex, int padding)>;

// The text goes into the XML unescaped, so callers must pass text without markup characters.
std::string XlsxRows(const std::string& text, int padding)
{
    std::string rows = "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    // Filler starts below the text and stays in column C, so B6 is the same cell at any padding;
    // 300 fills C7 to C306.
    for (int row = 7; row < 7 + padding; ++row)
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"C" + std::to_string(row) + "\"><v>" +
                std::to_string(row * 7) + "</v></c></row>";
    return rows;
}

std::string TwoSheetXlsx(const std::string& left, const std::string& annex, int padding)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The left sheet's rows go in through the minimal package; the parts replaced below name two
    // sheets and give the second one its own rows.
    test::Parts parts = test::MinimalParts(XlsxRows(left, padding));
    test::ReplacePart(parts, "xl/workbook.xml",
                      "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                          "\"><sheets><sheet name=\"GPM312 L\" sheetId=\"1\" r:id=\"rId1\"/>"
                          "<sheet name=\"GPM312 U\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>");
    test::ReplacePart(parts, "xl/_rels/workbook.xml.rels",
                      "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" +
                          rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                          rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>");
    test::ReplacePart(parts, "xl/worksheets/sheet2.xml",
                      "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" +
                          XlsxRows(annex, padding) + "</sheetData></worksheet>");
    return test::MakeZip(parts);
}

std::string OdsRows(const std::string& text, int padding)
{
    // Five repeated empty rows bring the text to row 6, and the empty cell before it to column B,
    // which is where the xlsx builder puts it.
    std::string rows =
        "<table:table-row table:number-rows-repeated=\"5\"><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>" +
        text + "</text:p></table:table-cell></table:table-row>";
    for (int row = 0; row < padding; ++row)
        rows += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" +
                std::to_string(row * 7) + "\"/></table:table-row>";
    return rows;
}

std::string TwoSheetOds(const std::string& left, const std::string& annex, int padding)
{
    return test::MakeOds(test::OdsTable("GPM312 L", OdsRows(left, padding)) +
                         test::OdsTable("GPM312 U", OdsRows(annex, padding)));
}

std::string TwoSheetXls(const std::string& left, const std::string& annex, int padding)
{
    using namespace testing;
    // Widens byte by byte, which is right for ASCII alone; a multi-byte UTF-8 letter would become
    // several characters.
    const auto utf16 = [](const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); };
    // Rows and columns count from zero here, so 5 and 1 mean B6. The last number picks the shared
    // string: 0 is the left text and 1 the annex text, in the order they are given to the table
    // below.
    std::vector<Bytes> annexCells{LabelSstCell(5, 1, 1)};
    // In this format the padding goes to the annex sheet alone, from row 7 down in column C.
    for (int row = 0; row < padding; ++row)
        annexCells.push_back(NumberCell(static_cast<std::uint16_t>(6 + row), 2, row * 7.0));
    const Bytes file = CompoundFile(
        {{"Workbook", WorkbookStream(SharedStringTable({utf16(left), utf16(annex)}),
                                     {{u"GPM312 L", {LabelSstCell(5, 1, 0)}}, {u"GPM312 U", annexCells}})}});
    return std::string(file.begin(), file.end());
}

void Write(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller opens or renames it. Binary mode keeps Windows from changing line-end
    // bytes inside the packages.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(OpenedWorkbookFile, BothSheetsComeFromTheFileAsOpenedWhenItIsReplacedMeanwhile)
{
    const struct {
        const char* name;
        Book book;
        bool anotherReader;  // the annex is read through a reader of its own
    } books[] = {
        {"knyga.xlsx", TwoSheetXlsx, true},
        {"knyga.ods", TwoSheetOds, false},
        {"knyga.xls", TwoSheetXls, true},
    };
    // each gives whether the file on disk changed: Windows refuses to rename a file over
    // one that is open, even for a reader that shares it for deleting
    const struct {
        const char* what;
        std::function<bool(const fs::path&, const std::string&)> replace;
    } ways[] = {
        {"a new file renamed over it",
         [](const fs::path& path, const std::string& bytes) {
             // The new file lies in the same folder, so the rename stays within one file system.
             const fs::path fresh = fs::path(path).concat(".new");
             Write(fresh, bytes);
             // With an error code the refusal comes back as a value instead of an exception, and
             // the case goes on with the first file still in place.
             std::error_code refused;
             fs::rename(fresh, path, refused);
             return !refused;
         }},
        {"it renamed aside and a new file written in its place",
         [](const fs::path& path, const std::string& bytes) {
             // This rename has no error code: if it fails it throws, and the test fails with it.
             fs::rename(path, fs::path(path).concat(".old"));
             Write(path, bytes);
             return true;
         }},
    };
    for (const auto& book : books) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(book.name) + ", " + way.what);
            // A folder for each case keeps the .new and .old files of one from meeting those of
            // another.
            const test::TempDir dir;
            const fs::path path = dir / book.name;
            const std::string first = book.book("Pirmas L", "Pirmas U", 0);
            Write(path, first);
            OpenedWorkbook opened(path, NumberFormat{','});
            // Taken before the replacement but called after it, so the second reader is opened
            // when the path may already lead to the other file.
            const OpenedWorkbook::ReaderOpener another = opened.AnotherReader();
            EXPECT_EQ(static_cast<bool>(another), book.anotherReader);

            const std::string replacement = book.book("Antras L", "Antras U", 300);
            const bool replaced = way.replace(path, replacement);
            // Makes sure the disk holds what the case assumes; without it a replacement that
            // silently did nothing would let the checks below pass for the wrong reason.
            ASSERT_EQ(test::ReadFile(path), replaced ? replacement : first);

            opened.SelectSheet(1);
            EXPECT_EQ(opened.CellText(6, 2), "Pirmas L");
            if (another) {
                const auto annex = another(std::stop_token{});
                annex->SelectSheet("GPM312 U");
                EXPECT_EQ(annex->CellText(6, 2), "Pirmas U");
            } else {
                // Without a second reader the annex is read by switching the sheet of the first
                // one.
                opened.SelectSheet(2);
                EXPECT_EQ(opened.CellText(6, 2), "Pirmas U");
            }
        }
    }
}

}  // namespace
}  // namespace somvara
