/*
 * Feeds the .ods reader packages that are damaged, protected, inconsistent or too large, and
 * checks that they are refused with the expected words. Small builders put markup or a replaced
 * part into a package in memory; ReadError opens it, selects the sheet, reads cells until an Error
 * stops it, and hands back the error's text for searching. The last two tests lower the limits, so
 * that a few megabytes or less are enough to pass them. The budget test keeps one workbook open
 * itself, because what it checks builds up over repeated reads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/ods_package.h"
#include "workbook/ods/workbook.h"

namespace somvara {
namespace {

using test::MakeOds;
using test::MakeZip;
using test::OdsParts;
using test::OdsTable;
using test::Parts;
using test::ReplacePart;

// Opens the package and reads the first rows of "GPM312 L" as the sheet reader does;
// gives the error that stopped it as shown, or nothing.
std::string ReadError(const std::string& bytes, PackageLimits limits = {})
{
    // Opening, selecting and reading share one try because a refusal may come at any of these
    // stages. Only Error is caught: an exception of another type leaves the function and fails the
    // test.
    try {
        auto book = OpenOdsWorkbookFromMemory(bytes, "blogas.ods", NumberFormat{','}, limits);
        book->SelectSheet("GPM312 L");
        // Rows and columns count from 1. Asking for three rows, where many cases write just one,
        // makes the reader go on past the written row.
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 3; ++column)
                book->CellText(row, column);
    } catch (const Error& error) {
        // every refusal names the file
        EXPECT_EQ(error.place().file, "blogas.ods") << error.what();
        // the reader's own words follow the reason on a line of their own
        return error.reason() + (error.technical().empty() ? "" : "\nTechninė informacija: " + error.technical());
    }
    // An empty result means that nothing was refused. The searched fragments are not empty, so a
    // search in it finds nothing and the case fails.
    return {};
}

std::string Sheet(const std::string& rows) { return MakeOds(OdsTable("GPM312 L", rows)); }

std::string OneCell(const std::string& attributes, const std::string& content = {})
{
    return Sheet("<table:table-row><table:table-cell " + attributes + ">" + content +
                 "</table:table-cell></table:table-row>");
}

// The rest of the package stays as OdsParts builds it, so the refusal can be put down to the one
// replaced part.
std::string WithPart(const std::string& name, const std::string& content)
{
    Parts parts = OdsParts(OdsTable("GPM312 L", ""));
    ReplacePart(parts, name, content);
    return MakeZip(parts);
}

// Opens all the spans first and then closes as many, so the markup stays well formed: a depth of 2
// gives a paragraph holding a span within a span.
std::string Nested(int depth)
{
    std::string spans;
    for (int i = 0; i < depth; ++i)
        spans += "<text:span>";
    for (int i = 0; i < depth; ++i)
        spans += "</text:span>";
    return "<text:p>" + spans + "</text:p>";
}

// One row element that fills a sheet's full height of 1048576 rows; whatever row follows it is row
// 1048577.
constexpr const char* kEmptyRows =
    R"(<table:table-row table:number-rows-repeated="1048576"><table:table-cell/></table:table-row>)";

struct BadCase {
    const char* name;
    // A function, so that a package is built only when its case runs; a failing case builds it
    // again for the message.
    std::function<std::string()> bytes;
    const char* reason;  // a part of the error's reason
};

TEST(OdsBadInput, IsRefusedWithAClearReason)
{
    const BadCase cases[] = {
        {"not a zip", [] { return std::string("PK\3\4 cut short"); }, "pažeistas failas"},
        {"a password on the zip", [] { return MakeZip(OdsParts(OdsTable("GPM312 L", "")), "slaptas"); },
         "apsaugota slaptažodžiu"},
        {"encrypted content",
         [] {
             // content.xml itself stays plain here, so only the encryption data listed for it in
             // the manifest can lead to the password reason.
             return WithPart(
                 "META-INF/manifest.xml",
                 R"(<manifest:manifest xmlns:manifest="m"><manifest:file-entry manifest:full-path="content.xml">)"
                 R"(<manifest:encryption-data manifest:checksum="x"/></manifest:file-entry></manifest:manifest>)");
         },
         "apsaugota slaptažodžiu"},
        {"another kind of document", [] { return WithPart("mimetype", "application/vnd.oasis.opendocument.text"); },
         "OpenDocument dokumentas, ne skaičiuoklė"},
        {"no content",
         [] {
             Parts parts = OdsParts("");
             std::erase_if(parts, [](const auto& part) { return part.first == "content.xml"; });
             return MakeZip(parts);
         },
         "no content.xml"},
        {"a body that is no spreadsheet",
         [] {
             return WithPart(
                 "content.xml",
                 "<office:document-content><office:body><office:text/></office:body></office:document-content>");
         },
         "content.xml holds no spreadsheet"},
        {"malformed XML", [] { return Sheet("<table:table-row><table:table-cell></table:table-row>"); },
         "pažeistas XML"},
        {"a document type", [] { return WithPart("content.xml", "<!DOCTYPE x [<!ENTITY e \"e\">]><x/>"); },
         "document type declaration"},
        {"nested too deep", [] { return OneCell(R"(office:value-type="string")", Nested(300)); }, "nested more than"},
        {"a row repeated no times", [] { return Sheet(R"(<table:table-row table:number-rows-repeated="0"/>)"); },
         "bad row repeat count"},
        {"a repeat count beyond any sheet",
         [] { return Sheet(R"(<table:table-row table:number-rows-repeated="3000000000"/>)"); }, "bad row repeat count"},
        {"a column repeat that is no number", [] { return OneCell(R"(table:number-columns-repeated="-2")"); },
         "bad column repeat count"},
        {"values below the last row",
         [] {
             // The row with the value comes after 1048576 empty ones. ReadError asks for rows 1 to
             // 3 alone, yet the value further down must still be reported.
             return Sheet(
                 std::string(kEmptyRows) +
                 R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)");
         },
         "beyond the last row"},
        {"a value row repeated past the last row",
         [] {
             // Here the value row starts inside the sheet, at row 1, and its repeats run one row
             // too far, to 1048577.
             return Sheet(
                 R"(<table:table-row table:number-rows-repeated="1048577"><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)");
         },
         "beyond the last row"},
        {"a value cell repeated past the last column",
         [] { return OneCell(R"(table:number-columns-repeated="16385" office:value-type="float" office:value="1")"); },
         "beyond the last column"},
        {"a value right of the last column",
         [] {
             // The empty cell takes columns 1 to 16384, which puts the value in column 16385.
             return Sheet(
                 R"(<table:table-row><table:table-cell table:number-columns-repeated="16384"/><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>)");
         },
         "beyond the last column"},
        {"too many spaces at once",
         [] { return OneCell(R"(office:value-type="string")", R"(<text:p><text:s text:c="999999"/></text:p>)"); },
         "bad space count"},
        {"spaces adding up to too long a text",
         [] {
             // Neither count is to be refused as a bad space count, unlike 999999 above; the sum,
             // 200000 + 200000 = 400000 characters, is too long.
             return OneCell(R"(office:value-type="string")",
                            R"(<text:p><text:s text:c="200000"/><text:s text:c="200000"/></text:p>)");
         },
         "too long a text"},
        {"too long a text",
         [] { return OneCell(R"(office:value-type="string")", "<text:p>" + std::string(300000, 'a') + "</text:p>"); },
         "too long a text"},
        {"an unknown value type", [] { return OneCell(R"(office:value-type="complex" office:value="1")"); },
         "unknown value type"},
        {"a number with a comma", [] { return OneCell(R"(office:value-type="float" office:value="1,5")"); },
         "not a number"},
        {"a number without its value", [] { return OneCell(R"(office:value-type="float")", "<text:p>1</text:p>"); },
         "not a number"},
        {"a day that is not in the calendar",
         [] { return OneCell(R"(office:value-type="date" office:date-value="2023-02-30")"); }, "not a date"},
        {"a time that is no duration", [] { return OneCell(R"(office:value-type="time" office:time-value="12:30")"); },
         "not a time"},
        {"a boolean that is neither",
         [] { return OneCell(R"(office:value-type="boolean" office:boolean-value="yes")"); }, "not a boolean"},
    };
    // ReadError joins the reason and the technical line, so the fragment may stand in either.
    for (const BadCase& c : cases)
        EXPECT_NE(ReadError(c.bytes()).find(c.reason), std::string::npos) << c.name << ": " << ReadError(c.bytes());
}

TEST(OdsBadInput, InflatingIsBounded)
{
    // a part that inflates far beyond its compressed size
    PackageLimits bomb;
    // The sheet carries 4 << 20 = 4194304 spaces, four times this floor of 1048576 bytes, and a
    // run of one character compresses to a small fraction of its size.
    bomb.ratioFloorBytes = 1 << 20;
    EXPECT_NE(ReadError(Sheet(std::string(4 << 20, ' ')), bomb).find("zip bomb"), std::string::npos);

    // reading the same sheet over and over spends the workbook's budget
    const std::string bytes = Sheet(std::string(1 << 20, ' ') +
                                    R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/>)"
                                    R"(</table:table-row><table:table-row/><table:table-row/>)");
    PackageLimits budget;
    // One walk through the part inflates a little over 1 << 20 bytes, so the ten passes below go
    // well beyond 5 << 20 = 5242880.
    budget.workbookFloorBytes = 5 << 20;
    budget.workbookRatio = 1;
    auto book = OpenOdsWorkbookFromMemory(bytes, "blogas.ods", NumberFormat{','}, budget);
    book->SelectSheet("GPM312 L");
    std::string reason;
    std::string technical;
    for (int pass = 0; pass < 10 && reason.empty(); ++pass) {
        try {
            // Row 3 has to be read before row 1: it is the step back to an earlier row that makes
            // the reader start over.
            EXPECT_EQ(book->CellText(3, 1), "");
            EXPECT_EQ(book->CellText(1, 1), "1");  // back to the start: the part is read again
        } catch (const Error& error) {
            reason = error.reason();
            technical = error.technical();
        }
    }
    EXPECT_EQ(reason, "failas per didelis");
    EXPECT_NE(technical.find("inflates to more than"), std::string::npos) << technical;
}

TEST(OdsBadInput, ATooLongTokenIsRefused)
{
    PackageLimits limits;
    // 64 << 10 is 65536 bytes, while the attribute value alone has 600 << 10 = 614400, all within
    // a single start tag.
    limits.maxTokenBytes = 64 << 10;
    const std::string bytes =
        OneCell(R"(office:value-type="string" office:string-value=")" + std::string(600 << 10, 'a') + "\"");
    EXPECT_NE(ReadError(bytes, limits).find("token is too long"), std::string::npos);
}

}  // namespace
}  // namespace somvara
