// Inputs starting with "PK" are whole packages, and compound documents encrypted
// packages; anything else becomes the sheet part of a fixed package (stored, not
// deflated), so the XML reader is reached directly.
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bounded_workbook.h"
#include "workbook/encrypted_workbook.h"
#include "workbook/xlsx/workbook.h"

namespace {

constexpr std::uint8_t kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The sheet bytes go in unescaped as the part's content, so whatever was mutated reaches the XML
// reader as it stands. The other parts give a cell something to refer to: shared string 0 is "a"
// and 1 is "b" with a phonetic run beside it, and style 2 leads to number format 164, a date with
// time.
std::string Package(const std::string& sheet)
{
    static const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Relationship targets come in both forms: "worksheets/sheet1.xml" is relative to xl/, while
    // "/xl/styles.xml" starts from the package root.
    const std::pair<const char*, std::string> parts[] = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><sheets><sheet name=\"GPM312 L\" "
         "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                           "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                           "<Relationship Id=\"rId2\" Type=\"" +
                                           rel +
                                           "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                           "<Relationship Id=\"rId3\" Type=\"" +
                                           rel + "/styles\" Target=\"/xl/styles.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b</t></r><rPh><t>c</t></rPh></si></sst>"},
        {"xl/styles.xml",
         "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    zip_error_t error;
    zip_error_init(&error);
    // The archive is built in memory, in a buffer that starts empty and grows as libzip writes to
    // it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close gives up the archive's reference to the source; this extra one keeps the buffer
    // alive so that it can be read back afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, content] : parts) {
        // libzip neither copies nor frees these bytes (last argument 0) and reads them at
        // zip_close, so parts must outlive that call.
        const zip_int64_t index =
            zip_file_add(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string bytes;
    zip_stat_t stat;
    // The size is known only once the archive is closed. If the source cannot be examined or
    // opened, the result is an empty string.
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(stat.size);
        zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The size is tested first, so memcmp never reads past an input shorter than eight bytes.
    const bool encrypted =
        size >= sizeof kCompoundMagic && std::memcmp(data, kCompoundMagic, sizeof kCompoundMagic) == 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    // rfind from position 0 compares the start alone and does not search the rest. An empty input
    // matches neither form and becomes an empty sheet part.
    if (input.rfind("PK", 0) != 0 && !encrypted)
        input = Package(input);
    somvara::PackageLimits limits;
    // All three part limits are 8 << 20 = 8388608 bytes.
    limits.sheetPartBytes = limits.sharedStringsBytes = limits.otherPartBytes = std::uint64_t{8} << 20;
    // one input in four reads its sheets through the second inflating thread
    if (size % 4 == 0)
        limits.inflateAheadBytes = 0;
    try {
        auto book = somvara::fuzzing::Bounded(
            encrypted ? somvara::OpenEncryptedXlsxFromMemory(std::span(data, size), "fuzz.xlsx",
                                                             somvara::NumberFormat{','}, limits)
                      : somvara::OpenXlsxWorkbookFromMemory(std::move(input), "fuzz.xlsx", somvara::NumberFormat{','},
                                                            limits),
            size);
        for (const auto& name : book->SheetNames()) {
            try {
                book->SelectSheet(name);
                // forward, then back to an earlier row, which starts the walk over
                for (const int row : {1, 2, 3, 5, 21, 2, 1048576})
                    for (int column = 1; column <= 8; ++column) {
                        // Caught per cell, so one unreadable cell does not end the walk; a full
                        // walk asks for 7 × 8 = 56 cells of each sheet.
                        try {
                            book->CellText(row, column);
                        } catch (const somvara::Error&) {
                        }
                    }
            } catch (const somvara::Error&) {
            }
        }
    } catch (const somvara::Error&) {
    } catch (const somvara::fuzzing::OutputBoundReached&) {
    }
    return 0;
}
