// Inputs starting with "PK" are whole packages; anything else becomes content.xml of a
// fixed package (stored, not deflated), so the XML reader is reached directly.
#include <zip.h>

#include <cstdint>
#include <string>

#include "bounded_workbook.h"
#include "workbook/ods/workbook.h"

namespace {

// Builds the package in memory: libzip writes the archive into a growable buffer source, whose
// bytes are then read back.
std::string Package(const std::string& content)
{
    const std::pair<const char*, std::string> parts[] = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", content},
        {"META-INF/manifest.xml",
         "<manifest:manifest xmlns:manifest=\"m\"><manifest:file-entry manifest:full-path=\"content.xml\"/>"
         "</manifest:manifest>"},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close releases the archive's hold on the source; this extra reference keeps the buffer
    // readable afterwards and is given back by zip_source_free below.
    zip_source_keep(buffer);
    for (const auto& [name, text] : parts) {
        // The source only points at the text, which is read during zip_close, so the parts must
        // stay alive until then.
        const zip_int64_t index =
            zip_file_add(archive, name, zip_source_buffer(archive, text.data(), text.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string bytes;
    zip_stat_t stat;
    // The finished archive is in the buffer only after zip_close, so its size is asked for here.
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

// Refusals by the reader are caught at the level they concern, a cell, a sheet or the whole input;
// any other exception escapes and counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("PK", 0) != 0)
        input = Package(input);
    somvara::PackageLimits limits = somvara::OdsLimits();
    // 8 MiB for either limit, so a small input that inflates hugely is stopped early.
    limits.sheetPartBytes = limits.otherPartBytes = std::uint64_t{8} << 20;
    // one input in four reads its sheets through the second inflating thread
    if (size % 4 == 0)
        limits.inflateAheadBytes = 0;
    try {
        // The output bound is taken from the fuzzer's input size, not from the larger package
        // built around it.
        auto book = somvara::fuzzing::Bounded(
            somvara::OpenOdsWorkbookFromMemory(std::move(input), "fuzz.ods", somvara::NumberFormat{','}, limits), size);
        for (const auto& name : book->SheetNames()) {
            try {
                book->SelectSheet(name);
                // forward, then back to an earlier row, which starts the walk over
                for (const int row : {1, 2, 3, 5, 21, 2, 1048576})
                    for (int column = 1; column <= 8; ++column) {
                        // A refused cell does not end the walk, so later cells are read after a
                        // failure too.
                        try {
                            book->CellText(row, column);
                        } catch (const somvara::Error&) {
                        }
                    }
                // Row 0 means no stored row is left; the cap of 64 rows keeps a long sheet from
                // using up the run.
                for (int row = book->NextStoredRow(1), seen = 0; row != 0 && seen < 64;
                     row = book->NextStoredRow(row + 1), ++seen)
                    book->StoredColumns(row);
            } catch (const somvara::Error&) {
            }
        }
    } catch (const somvara::Error&) {
    } catch (const somvara::fuzzing::OutputBoundReached&) {
    }
    return 0;
}
