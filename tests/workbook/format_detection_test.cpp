/*
 * Hands OpenWorkbookFile content and paths it cannot use and checks that the refusal tells the
 * user what was found. ForeignFiles builds the samples as byte strings in memory; one test writes
 * them in turn to a temporary folder and compares kind, format, file and wording of the ReadError
 * that comes back. Other tests open a missing path and a folder, or pass errno values to
 * FailOpening. The last two build ReadError objects directly, to fix how the shown message, the
 * technical line and the place are put together.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/workbook.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

using namespace somvara::testing;

// The iterator pair gives the length, so zero bytes inside the stream are copied like the rest.
std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A workbook stream of one empty sheet whose BOF records carry `version`.
Bytes StreamOfVersion(std::uint16_t version)
{
    // The stream opens with a record whose type and length take two bytes each, so its version
    // field is at offsets 4 and 5, low byte first: 0x0500 is stored as 00 05.
    Bytes stream = WorkbookStream({}, {{u"Lapas", {}}});
    stream[4] = static_cast<std::uint8_t>(version & 0xFF);
    stream[5] = static_cast<std::uint8_t>(version >> 8);
    return stream;
}

// The two fixed entries are the same for each package built here, so the third decides the
// outcome: xl/workbook.bin is expected to give BinaryExcel and word/document.xml OfficeDocument.
std::string PackageWith(const std::string& entry, const std::string& content)
{
    return test::MakeZip({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}, {entry, content}});
}

// One sample with the refusal it must lead to; `what` only labels failures in the trace.
struct ForeignFile {
    const char* what;
    std::string bytes;
    ReadErrorKind kind;
    FileFormat format;
    // the reason, or its technical line where a word starts with it, holds each of them
    std::vector<std::string> words;
};

std::vector<ForeignFile> ForeignFiles()
{
    constexpr auto kFormat = ReadErrorKind::UnsupportedFormat;
    // Advice expected for old Excel, .xlsb, HTML, Excel 2003 XML and plain text. The samples of
    // other formats list no expectation about it.
    const std::string saveAs = "išsaugokite kaip .xlsx";
    // Samples with zero bytes pass their length to std::string, because a bare literal would end
    // at the first zero: the UTF-16 page is 2 mark bytes and 6 characters of 2 bytes, 14 in all.
    // "\x7F" stands as a literal of its own because the E of ELF is a hex digit and would be drawn
    // into the escape. The two samples of kind DamagedPackage expect FileFormat::Workbook: they
    // are taken for workbooks that are broken, not for foreign files.
    return {
        {"Excel 2.x",
         Text(Record(0x0009, Join({U16(2), U16(0x0010)}))),
         kFormat,
         FileFormat::OldExcel,
         {"senas Excel formatas (Excel 2.x)", saveAs}},
        {"Excel 3.0",
         Text(Record(0x0209, Join({U16(3), U16(0x0010), U16(0)}))),
         kFormat,
         FileFormat::OldExcel,
         {"Excel 3.0", saveAs}},
        {"Excel 4.0",
         Text(Record(0x0409, Join({U16(0), U16(0x0010), U16(0)}))),
         kFormat,
         FileFormat::OldExcel,
         {"Excel 4.0", saveAs}},
        {"Excel 5.0/95 stream on its own",
         Text(Bof(0x0005, 0x0500)),
         kFormat,
         FileFormat::OldExcel,
         {"senas Excel formatas (Excel 5.0/95)", saveAs}},
        {"Excel 5.0/95 in a compound file",
         Text(CompoundFile({{"Book", StreamOfVersion(0x0500)}})),
         kFormat,
         FileFormat::OldExcel,
         {"senas Excel formatas (Excel 5.0/95)", saveAs}},
        {"binary workbook",
         PackageWith("xl/workbook.bin", std::string(40, '\0')),
         kFormat,
         FileFormat::BinaryExcel,
         {"dvejetainė Excel darbaknygė (.xlsb) nepalaikoma", saveAs}},
        {"OpenDocument spreadsheet without its content",
         test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
         ReadErrorKind::DamagedPackage,
         FileFormat::Workbook,
         {"pažeistas failas", "Techninė informacija: the OpenDocument package has no content.xml"}},
        {"OpenDocument text",
         test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<c/>"}}),
         kFormat,
         FileFormat::OpenDocument,
         {"OpenDocument dokumentas, ne skaičiuoklė", "Techninė informacija: application/vnd.oasis.opendocument.text"}},
        {"Word package",
         PackageWith("word/document.xml", "<w:document/>"),
         kFormat,
         FileFormat::OfficeDocument,
         {"Word dokumentas, ne Excel darbaknygė"}},
        {"Word 97 document",
         Text(CompoundFile({{"WordDocument", Bytes(600, 1)}})),
         kFormat,
         FileFormat::OfficeDocument,
         {"Word dokumentas"}},
        {"zip of other files",
         test::MakeZip({{"ataskaita.pdf", "%PDF-1.4"}}),
         kFormat,
         FileFormat::Zip,
         {"zip archyvas, ne Excel darbaknygė"}},
        {"web page named .xls",
         "\xEF\xBB\xBF<!DOCTYPE html>\n<html><body><table><tr><td>1</td></tr></table>",
         kFormat,
         FileFormat::Html,
         {"tinklalapis (HTML)", saveAs}},
        {"table of a web export",
         "  <table border=1><tr><td>Jonas</td></tr></table>",
         kFormat,
         FileFormat::Html,
         {"tinklalapis"}},
        {"web page in UTF-16",
         std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14),
         kFormat,
         FileFormat::Html,
         {"tinklalapis"}},
        {"Excel 2003 XML",
         "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">",
         kFormat,
         FileFormat::XmlSpreadsheet,
         {"Excel 2003 XML", saveAs}},
        {"CSV", "Vardas;Suma\nJonas;100\n", kFormat, FileFormat::Text, {"tekstinis failas (CSV)", saveAs}},
        {"empty file", "", kFormat, FileFormat::Empty, {"failas tuščias"}},
        {"something else",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0",
                     8),
         kFormat,
         FileFormat::Unknown,
         {"failas nėra Excel darbaknygė", "Techninė informacija: starts with 7F 45 4C 46"}},
        {"damaged zip",
         "PK\x03\x04 nukirsta",
         ReadErrorKind::DamagedPackage,
         FileFormat::Workbook,
         {"pažeistas failas"}},
    };
}

TEST(WorkbookFormats, AFileThatIsNoReadableWorkbookSaysWhatItIs)
{
    const test::TempDir folder;
    for (const ForeignFile& c : ForeignFiles()) {
        SCOPED_TRACE(c.what);
        // The samples share one name ending in .xls, so the differing results can come only from
        // the bytes.
        const auto path = folder / "knyga.xls";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file is opened for reading. Truncation removes the previous, possibly longer sample.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        try {
            OpenWorkbookFile(path, NumberFormat{','});
            ADD_FAILURE() << "opened";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.format(), c.format) << error.what();
            EXPECT_EQ(error.place().file, path.string());
            // Joined with the label in between, a word that begins with the label can match only
            // at the start of the technical text, while the other words may match in either part.
            const std::string shown = error.reason() + "\nTechninė informacija: " + error.technical();
            for (const std::string& word : c.words)
                EXPECT_NE(shown.find(word), std::string::npos) << word << " in " << shown;
        }
    }
}

TEST(WorkbookFormats, AFileThatCannotBeOpenedSaysWhy)
{
    const test::TempDir folder;
    // The first path is never created and the second is the temporary folder itself, so both
    // refusals arise without a file being written.
    const struct {
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {folder / "nėra.xlsx", "nepavyksta atverti failo: tokio failo nėra"},
        {folder.path(), "nepavyksta atverti failo: tai aplankas, o ne failas"},
    };
    for (const auto& c : cases) {
        try {
            OpenWorkbookFile(c.path, NumberFormat{','});
            ADD_FAILURE() << c.path << " opened";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), ReadErrorKind::CannotOpen);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.place().file, c.path.string());
        }
    }
}

TEST(WorkbookFormats, AWorkbookHeldByAnotherProgramIsNoUnreadableOne)
{
    const ErrorPlace place{"a.xlsx", {}, {}};
    const struct {
        int errorNumber;
        bool held;
    } cases[] = {{EBUSY, true}, {ETXTBSY, true}, {EACCES, false}};
    // The handler that runs is the result under test: EBUSY and ETXTBSY must arrive as
    // FileInUseError, while EACCES must arrive as a ReadError of kind CannotOpen, since a denied
    // access does not prove that another program holds the file.
    for (const auto& c : cases) {
        try {
            FailOpening(c.errorNumber, place);
        } catch (const FileInUseError& error) {
            EXPECT_TRUE(c.held) << c.errorNumber;
            EXPECT_EQ(error.place().file, "a.xlsx");
            EXPECT_EQ(error.reason(), "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą");
        } catch (const ReadError& error) {
            EXPECT_FALSE(c.held) << c.errorNumber;
            EXPECT_EQ(error.kind(), ReadErrorKind::CannotOpen);
        }
    }
}

TEST(WorkbookFormats, ReadErrorsGiveWhatIsWrongInLithuanianThenWhereAndTheTechnicalDetailApart)
{
    // The message runs file, sheet!cell, reason, leaving out what is empty: without a cell it is
    // "GPM312 L", with one "GPM312 L!H7". Part and line go to the technical text, before the
    // detail. For ErrorValue and SheetNotFound the detail is itself part of the reason, so nothing
    // technical remains. ENOENT has wording of its own; EXDEV gets the general "sistemos klaida"
    // and leaves its cause to the technical text.
    const struct {
        ReadError error;
        const char* what;
        // A std::string because the EXDEV text is put together at run time from strerror, whose
        // wording depends on the platform.
        std::string technical;
    } cases[] = {
        {ReadError(ReadErrorKind::BadXml, "mismatched tag", {"a.xlsx", "GPM312 L", {}, "xl/worksheets/sheet1.xml", 3}),
         "a.xlsx: GPM312 L: pažeistas XML", "xl/worksheets/sheet1.xml, line 3: mismatched tag"},
        {ReadError(ReadErrorKind::BadRecord, "not a number", {"a.xlsx", "GPM312 L", "H7"}),
         "a.xlsx: GPM312 L!H7: pažeisti darbaknygės duomenys", "not a number"},
        {ReadError(ReadErrorKind::DamagedPackage, {}, {"a.xlsx", {}, {}, "xl/workbook.xml"}),
         "a.xlsx: pažeistas failas", "xl/workbook.xml"},
        {ReadError(ReadErrorKind::PasswordProtected, {}, {"a.xls", {}, {}}), "a.xls: darbaknygė apsaugota slaptažodžiu",
         ""},
        {ReadError(ReadErrorKind::ErrorValue, "#N/A", {{}, "GPM312 L", "H7"}),
         "GPM312 L!H7: langelyje klaidos reikšmė #N/A", ""},
        {ReadError(ReadErrorKind::SheetNotFound, "Ūkis", {"a.xls", {}, {}}), "a.xls: nėra lapo „Ūkis“", ""},
        {ReadError(FileFormat::Text, {}, {"a.xls", {}, {}}),
         "a.xls: tekstinis failas, ne Excel darbaknygė — atverkite skaičiuoklės programa ir išsaugokite kaip .xlsx",
         ""},
        {ReadError(FileFormat::Zip, "the zip package is empty", {"a.xlsx", {}, {}}),
         "a.xlsx: zip archyvas, ne Excel darbaknygė", "the zip package is empty"},
        {ReadError::CannotOpen(ENOENT, {"a.xlsx", {}, {}}), "a.xlsx: nepavyksta atverti failo: tokio failo nėra", ""},
        {ReadError::CannotOpen(EXDEV, {"a.xlsx", {}, {}}), "a.xlsx: nepavyksta atverti failo: sistemos klaida",
         std::string(std::strerror(EXDEV)) + " (errno " + std::to_string(EXDEV) + ")"},
    };
    for (const auto& c : cases) {
        // what() returns a C string, so the characters must be compared, not the pointers.
        EXPECT_STREQ(c.error.what(), c.what);
        EXPECT_EQ(c.error.technical(), c.technical) << c.what;
    }
}

TEST(WorkbookFormats, PlacingAnErrorFillsOnlyWhatItDoesNotKnow)
{
    const ReadError inner(ReadErrorKind::BadXml, "mismatched tag", {{}, {}, {}, "xl/sharedStrings.xml", 9});
    const ReadError placed = inner.At({"a.xlsx", "GPM312 U", {}, "xl/worksheets/sheet2.xml", 1});
    EXPECT_EQ(placed.kind(), ReadErrorKind::BadXml);
    EXPECT_EQ(placed.detail(), "mismatched tag");
    EXPECT_EQ(placed.place().file, "a.xlsx");
    EXPECT_EQ(placed.place().sheet, "GPM312 U");
    EXPECT_EQ(placed.place().part, "xl/sharedStrings.xml");
    EXPECT_EQ(placed.place().line, 9);
    EXPECT_STREQ(placed.what(), "a.xlsx: GPM312 U: pažeistas XML");
    EXPECT_EQ(placed.technical(), "xl/sharedStrings.xml, line 9: mismatched tag");
}

}  // namespace
}  // namespace somvara
