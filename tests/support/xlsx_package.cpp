/*
 * Builds and edits zip packages for tests, using libzip. MinimalParts lists the parts of a small
 * workbook, ReplacePart changes that list, and MakeZip turns it into bytes by way of a file in a
 * temporary folder. PatchPart instead changes one part inside a package already on disk. In both
 * functions that write, libzip takes up the data only at zip_close, so the buffers must live until
 * then.
 */
#include "support/xlsx_package.h"

#include <zip.h>

#include <filesystem>
#include <stdexcept>

#include "support/temp_dir.h"

namespace somvara::test {

std::string MakeZip(const Parts& parts, const char* password, bool stored)
{
    // Lives until the function returns, so the folder goes only after ReadFile has taken the
    // bytes.
    const TempDir folder;
    const std::string path = (folder / "made.zip").string();
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : parts) {
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it, and
        // `parts` holds it through zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // With the overwrite flag, a name listed twice replaces the earlier entry instead of
        // failing.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0)
            throw std::runtime_error("zip_file_add failed");
        if (password != nullptr &&
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password) != 0)
            throw std::runtime_error("zip_file_set_encryption failed");
        if (stored)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded to be freed.
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
    return ReadFile(path);
}

// The arguments are inserted as ready XML. An empty `sharedStrings` or `styles` leaves out both
// the part and its relationship.
Parts MinimalParts(const std::string& sheetData, const std::string& sharedStrings, const std::string& styles)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string workbookRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // These two conditions must match the ones that add the parts below, or a relationship would
    // point at a part that is not there. The ids are fixed, so styles keep rId3 even without
    // shared strings.
    if (!sharedStrings.empty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.empty())
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    workbookRels += "</Relationships>";

    // A reader follows the chain from _rels/.rels to xl/workbook.xml, then through the sheet's
    // r:id rId1 to the workbook's own relationships and sheet1.xml. Ids are local to each .rels
    // file, so both can use rId1.
    Parts parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"GPM312 L\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" +
                                         sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.empty())
        parts.push_back(
            {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    if (!styles.empty())
        parts.push_back(
            {"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main + "\">" + styles + "</styleSheet>"});
    return parts;
}

void ReplacePart(Parts& parts, const std::string& name, std::string content)
{
    // Only the first part of that name changes; a new one goes to the end of the list.
    for (auto& part : parts)
        if (part.first == name) {
            part.second = std::move(content);
            return;
        }
    parts.push_back({name, std::move(content)});
}

bool PatchPart(const std::string& path, const std::string& part, std::string_view from, std::string_view to)
{
    int code = 0;
    // Without ZIP_CREATE a missing file is an error rather than a new archive.
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (archive == nullptr)
        return false;
    zip_stat_t stat;
    // The size from zip_stat sets the buffer length. A part that cannot be found or opened leaves
    // `file` null, the content empty and `read` false.
    zip_file_t* file = zip_stat(archive, part.c_str(), 0, &stat) == 0 ? zip_fopen(archive, part.c_str(), 0) : nullptr;
    std::string content(file != nullptr ? stat.size : 0, '\0');
    const bool read =
        file != nullptr && zip_fread(file, content.data(), content.size()) == static_cast<zip_int64_t>(content.size());
    if (file != nullptr)
        zip_fclose(file);
    const auto at = content.find(from);
    if (!read || at == std::string::npos) {
        // Discarding closes the archive without writing, so the package on disk stays as it was.
        zip_discard(archive);
        return false;
    }
    // The two texts may differ in length, as the source is made from the content after the change.
    content.replace(at, from.size(), to);
    // the archive reads the buffer only when it is closed, below
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, part.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        // A successful zip_file_add takes over the source; after a failed one it still belongs to
        // the caller. Freeing a null source does nothing.
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace somvara::test
