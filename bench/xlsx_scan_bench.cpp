// Times the .xlsx reader against a bare libzip + expat scan of the same sheet.
//   xlsx_scan_bench generate N FILE   write N lines in the template's layout (rows from 6)
//   xlsx_scan_bench bare FILE         inflate and parse the first sheet, touch every value
//   xlsx_scan_bench reader FILE       CellText of columns 2..17 from row 6 to ten empty rows
//   xlsx_scan_bench reader1 FILE      the same, inflating on the reading thread
#include <expat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workbook/xlsx/workbook.h"

namespace {

// Lays lines out where Reader looks for them: libxlsxwriter counts rows and columns from 0, so row
// 5 and column 1 here are row 6 and column 2 there. Payees repeat every 20,000 lines.
int Generate(long lines, const char* path)
{
    lxw_workbook_options options{};
    // In this mode each row is flushed once the next one starts, so rows have to be written in
    // ascending order. Strings go inline into the sheet instead of a shared table, which is why
    // Bare also looks at "t" elements.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "GPM312 L");
    char name[64];
    for (long i = 0; i < lines; ++i) {
        const auto row = static_cast<lxw_row_t>(5 + i);
        const long payee = i % 20000;
        std::snprintf(name, sizeof name, "Vardenis Pavardenis %ld", payee);
        worksheet_write_string(sheet, row, 1, name, nullptr);
        worksheet_write_number(sheet, row, 2, 38001010000.0 + static_cast<double>(payee), nullptr);
        // The payee picks one of three amount columns, with its code right after it: payee 4 gives
        // 4 % 3 = 1, so the amount goes to column 9 and the code to column 10. Amounts run from 1
        // to 10.9999.
        worksheet_write_number(sheet, row, 7 + 2 * (payee % 3), static_cast<double>(i % 100000) / 10000 + 1, nullptr);
        worksheet_write_number(sheet, row, 8 + 2 * (payee % 3), static_cast<double>(payee % 90 + 1), nullptr);
        worksheet_write_number(sheet, row, 15, 15, nullptr);
        worksheet_write_number(sheet, row, 16, static_cast<double>(i % 977) / 100, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

// Parser state shared by the callbacks in Bare; the printed sum makes the scan use every value
// byte.
struct Touch {
    unsigned long long sum = 0;
    bool inValue = false;
};

// Gives the floor to compare Reader with: the same inflating and parsing, but no cell lookup and
// no text built.
int Bare(const char* path)
{
    int code = 0;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &code);
    if (archive == nullptr)
        return 1;
    zip_file_t* file = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
    if (file == nullptr)
        return 1;
    XML_Parser parser = XML_ParserCreate(nullptr);
    Touch touch;
    XML_SetUserData(parser, &touch);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char**) {
            // The parser is not namespace-aware, so only unprefixed "v" and "t" elements count.
            static_cast<Touch*>(data)->inValue = (name[0] == 'v' || name[0] == 't') && name[1] == '\0';
        },
        [](void* data, const XML_Char*) { static_cast<Touch*>(data)->inValue = false; });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto* touch = static_cast<Touch*>(data);
        if (touch->inValue)
            for (int i = 0; i < length; ++i)
                touch->sum += static_cast<unsigned char>(text[i]);
    });
    constexpr int kChunk = 256 * 1024;
    for (;;) {
        // Reading straight into expat's own buffer saves a copy; the buffer has to be fetched
        // again before each XML_ParseBuffer.
        void* buffer = XML_GetBuffer(parser, kChunk);
        const zip_int64_t got = zip_fread(file, buffer, kChunk);
        // The empty read at the end is passed on as the final piece, so a document cut short fails
        // here.
        if (got < 0 || XML_ParseBuffer(parser, static_cast<int>(got), got == 0) != XML_STATUS_OK)
            return 1;
        if (got == 0)
            break;
    }
    std::printf("bare: checksum %llu\n", touch.sum);
    XML_ParserFree(parser);
    zip_fclose(file);
    zip_discard(archive);
    return 0;
}

int Reader(const char* path, bool inflateAhead)
{
    somvara::PackageLimits limits;
    // A threshold no part reaches keeps the inflating on the reading thread.
    if (!inflateAhead)
        limits.inflateAheadBytes = UINT64_MAX;
    auto book = somvara::OpenXlsxWorkbookFile(path, somvara::NumberFormat{','}, limits);
    // Generate writes the name in capitals, so this relies on a lookup that ignores case.
    book->SelectSheet("gpm312 l");
    unsigned long long bytes = 0;
    int empties = 0;
    int row = 6;
    // Ten empty names in a row end the walk, and those rows are counted too: 1000 lines are
    // reported as 1010 rows.
    for (; empties < 10; ++row) {
        const std::string name = book->CellText(row, 2);
        empties = name.empty() ? empties + 1 : 0;
        bytes += name.size();
        for (int column = 3; column <= 17; ++column)
            bytes += book->CellText(row, column).size();
    }
    std::printf("reader: %d rows, %llu bytes of text\n", row - 6, bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    int result = 2;
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
        result = Generate(std::atol(argv[2]), argv[3]);
    else if (argc == 3 && std::strcmp(argv[1], "bare") == 0)
        result = Bare(argv[2]);
    else if (argc == 3 && std::strcmp(argv[1], "reader") == 0)
        result = Reader(argv[2], true);
    else if (argc == 3 && std::strcmp(argv[1], "reader1") == 0)
        result = Reader(argv[2], false);
    else
        std::fprintf(stderr, "usage: xlsx_scan_bench generate N FILE | bare FILE | reader FILE | reader1 FILE\n");
    // The time covers the whole mode, opening the file included, and goes to stderr, apart from
    // the result on stdout.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%.3f s\n", took.count());
    return result;
}
