/*
 * Builds a one-sheet spreadsheet package directly with libzip. The text of the parts is put
 * together in memory, each part is added to a new archive, and the file is written when the
 * archive is closed. A step that fails throws std::runtime_error, and an archive already open is
 * discarded first.
 */
#pragma once

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace somvara::testing {

// Writes a minimal .xlsx package with one sheet whose XML rows are given as they stand,
// for cells a writing library will not produce (error values).
inline void WriteRawXlsx(const std::filesystem::path& path, const std::string& sheetName,
                         const std::string& sheetRows)
{
    // The parts form a chain: _rels/.rels leads to xl/workbook.xml, and rId1 there leads through
    // the workbook's own rels to worksheets/sheet1.xml, relative to xl. sheetName and sheetRows go
    // in unescaped, so they must already be valid XML. The package has no shared strings or styles
    // part, so text cells have to be inline strings.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name=")" + sheetName + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             sheetRows + "</sheetData></worksheet>"},
    };
    int error = 0;
    // ZIP_TRUNCATE drops the content of an archive already at this path, so nothing old mixes with
    // the new parts.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, text] : parts) {
        // The final 0 leaves ownership of the text with `parts`: libzip keeps only the pointer and
        // never frees it. The loop must therefore bind by reference, not to a copy.
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over a source only when zip_file_add succeeds, so after a failure
            // it is freed here. Freeing a null source does nothing.
            zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // the buffers must live until the archive is written
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be released.
        zip_discard(zip);
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace somvara::testing
