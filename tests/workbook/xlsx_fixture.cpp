/*
 * Builds small xlsx packages in memory for workbook tests. MinimalParts assembles the XML parts as
 * name and content pairs, ReplacePart can alter that list, and MakeZip turns it into zip bytes by
 * writing an archive to disk and reading it back through ReadFile. Files made through TempPath
 * share one directory per process, which a googletest environment removes after the run.
 */
#include "xlsx_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace somvara::test {
namespace {

std::filesystem::path TempDir()
{
    // The process id keeps test binaries running at the same time apart: process 4242 gets
    // "somvara-xlsx-test-4242", so its cleanup can't delete another's files.
    return std::filesystem::temp_directory_path() / ("somvara-xlsx-test-" + std::to_string(getpid()));
}

// the files written by a test run go when it ends
class TempDirCleanup : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(TempDir()); }
};

// Registration happens during static initialisation, before main runs the tests. Googletest takes
// ownership of the environment, so it must not be deleted here.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new TempDirCleanup);

}  // namespace

std::string TempPath(const std::string& name)
{
    std::filesystem::create_directories(TempDir());
    return (TempDir() / name).string();
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string MakeZip(const Parts& parts, const char* password, bool stored)
{
    // The name is fixed, so calls within one process must not overlap.
    const std::string path = TempPath("made.zip");
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : parts) {
        // The final 0 leaves ownership of the buffer with the caller. libzip reads it only in
        // zip_close, so the strings in `parts` must stay alive and unchanged until then; the loop
        // binds references, not copies, for this reason.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry, so the last duplicate
        // in `parts` wins.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0)
            throw std::runtime_error("zip_file_add failed");
        if (password != nullptr &&
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password) != 0)
            throw std::runtime_error("zip_file_set_encryption failed");
        if (stored)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The archive is written here, so the read must come after it.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close failed");
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

Parts MinimalParts(const std::string& sheetData, const std::string& sharedStrings, const std::string& styles)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string workbookRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // This test must match the one that adds the part below, or the relationship would point at
    // nothing.
    if (!sharedStrings.empty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.empty())
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    workbookRels += "</Relationships>";

    Parts parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"GPM312 L\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.empty())
        parts.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    if (!styles.empty())
        parts.push_back({"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main + "\">" + styles + "</styleSheet>"});
    return parts;
}

void ReplacePart(Parts& parts, const std::string& name, std::string content)
{
    // Only the first match changes, keeping its position; an unknown name is appended.
    for (auto& part : parts)
        if (part.first == name) {
            part.second = std::move(content);
            return;
        }
    parts.push_back({name, std::move(content)});
}

}  // namespace somvara::test
