/* Writes a small workbook that makes a careless reader spend much time or memory, to
 * measure the readers' bounds:
 *   make_hostile_workbook deep|wide|strings [fit] OUT.xlsx
 * deep:    the sheet "GPM312 L" nests 14 million elements in its first line
 * wide:    the sheet's first line holds 4 GiB of empty elements
 * strings: the shared string table holds 256 MiB of empty items
 * The big parts are produced on the fly and deflated at the fastest level, which keeps
 * each within the inflate ratio the readers accepted so far.
 * fit: the worst a file of 20 MB can still hold within the readers' present bounds: the
 * file padded to 20 MB with a part nobody reads, the sheet of "wide" 319 MB, the shared
 * strings of "strings" just under 64 MiB. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zip.h>

#define MAIN_NS "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
#define REL_NS "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
#define PKG_NS "http://schemas.openxmlformats.org/package/2006/relationships"

/* A part of `head`, then `repeats` times `unit`, then `closing` `repeats` times, then `tail`. */
struct generated {
    const char* head;
    const char* unit;
    const char* closing;
    const char* tail;
    uint64_t repeats;
    uint64_t at; /* bytes produced so far */
    uint64_t size;
};

static uint64_t generated_size(const struct generated* g)
{
    return strlen(g->head) + g->repeats * (strlen(g->unit) + strlen(g->closing)) + strlen(g->tail);
}

/* The byte at `at` of the part. */
static size_t fill(struct generated* g, char* out, size_t want)
{
    const uint64_t head = strlen(g->head), unit = strlen(g->unit), closing = strlen(g->closing);
    const uint64_t units_end = head + g->repeats * unit;
    const uint64_t closings_end = units_end + g->repeats * closing;
    size_t n = 0;
    while (n < want && g->at < g->size) {
        const uint64_t at = g->at;
        char c;
        if (at < head)
            c = g->head[at];
        else if (at < units_end)
            c = g->unit[(at - head) % unit];
        else if (at < closings_end)
            c = g->closing[(at - units_end) % closing];
        else
            c = g->tail[at - closings_end];
        out[n++] = c;
        g->at++;
    }
    return n;
}

static zip_int64_t generate(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    struct generated* g = state;
    switch (cmd) {
    case ZIP_SOURCE_OPEN: g->at = 0; return 0;
    case ZIP_SOURCE_READ: return (zip_int64_t)fill(g, data, (size_t)length);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* st = data;
        zip_stat_init(st);
        st->size = g->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof *st;
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(NULL, data, length);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

static void add_text(zip_t* archive, const char* name, const char* text)
{
    zip_source_t* source = zip_source_buffer(archive, text, strlen(text), 0);
    if (source == NULL || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
        fprintf(stderr, "cannot add %s: %s\n", name, zip_strerror(archive));
        exit(1);
    }
}

/* Pads the file at `path` to about `total` bytes with a stored part of random bytes. */
static void pad_to(const char* path, uint64_t total)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL || fseek(file, 0, SEEK_END) != 0) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(1);
    }
    const uint64_t size = (uint64_t)ftell(file);
    fclose(file);
    const uint64_t overhead = 200; /* the part's local and central directory entries */
    if (size + overhead >= total)
        return;
    const size_t length = (size_t)(total - size - overhead);
    char* bytes = malloc(length);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = (char)state;
    }
    int code = 0;
    zip_t* archive = zip_open(path, 0, &code);
    zip_source_t* source = archive == NULL ? NULL : zip_source_buffer(archive, bytes, length, 1);
    const zip_int64_t index = source == NULL ? -1 : zip_file_add(archive, "xl/media/padding.bin", source, 0);
    if (index < 0 || zip_set_file_compression(archive, (zip_uint64_t)index, ZIP_CM_STORE, 0) != 0 ||
        zip_close(archive) != 0) {
        fprintf(stderr, "cannot pad %s\n", path);
        exit(1);
    }
}

static void add_generated(zip_t* archive, const char* name, struct generated* g)
{
    g->size = generated_size(g);
    zip_source_t* source = zip_source_function(archive, generate, g);
    const zip_int64_t index = source == NULL ? -1 : zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    if (index < 0 || zip_set_file_compression(archive, (zip_uint64_t)index, ZIP_CM_DEFLATE, 1) != 0) {
        fprintf(stderr, "cannot add %s: %s\n", name, zip_strerror(archive));
        exit(1);
    }
}

int main(int argc, char** argv)
{
    const int fit = argc == 4 && strcmp(argv[2], "fit") == 0;
    if ((argc != 3 && !fit) ||
        (strcmp(argv[1], "deep") != 0 && strcmp(argv[1], "wide") != 0 && strcmp(argv[1], "strings") != 0)) {
        fprintf(stderr, "usage: make_hostile_workbook deep|wide|strings [fit] OUT.xlsx\n");
        return 2;
    }
    const char* kind = argv[1];
    const char* out = argv[argc - 1];
    int code = 0;
    zip_t* archive = zip_open(out, ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == NULL) {
        fprintf(stderr, "cannot create %s\n", out);
        return 1;
    }
    add_text(archive, "[Content_Types].xml",
             "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    add_text(archive, "_rels/.rels",
             "<?xml version=\"1.0\"?><Relationships xmlns=\"" PKG_NS "\"><Relationship Id=\"rId1\" Type=\"" REL_NS
             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    add_text(archive, "xl/workbook.xml",
             "<?xml version=\"1.0\"?><workbook xmlns=\"" MAIN_NS "\" xmlns:r=\"" REL_NS
             "\"><sheets><sheet name=\"GPM312 L\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    add_text(archive, "xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\"?><Relationships xmlns=\"" PKG_NS "\"><Relationship Id=\"rId1\" Type=\"" REL_NS
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" REL_NS
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");

    static struct generated part;
    const char* line_start = "<?xml version=\"1.0\"?><worksheet xmlns=\"" MAIN_NS "\"><sheetData><row r=\"6\">";
    const char* line_end = "</row></sheetData></worksheet>";
    if (strcmp(kind, "deep") == 0) {
        part = (struct generated){line_start, "<a>", "</a>", line_end, 14000000, 0, 0};
        add_generated(archive, "xl/worksheets/sheet1.xml", &part);
    } else if (strcmp(kind, "wide") == 0) {
        /* 4 GiB in all, the head and tail included */
        const uint64_t total = fit ? UINT64_C(319000000) : UINT64_C(4) << 30;
        const uint64_t units = (total - strlen(line_start) - strlen(line_end)) / 4;
        part = (struct generated){line_start, "<a/>", "", line_end, units, 0, 0};
        add_generated(archive, "xl/worksheets/sheet1.xml", &part);
    } else {
        add_text(archive, "xl/worksheets/sheet1.xml",
                 "<?xml version=\"1.0\"?><worksheet xmlns=\"" MAIN_NS
                 "\"><sheetData><row r=\"6\">"
                 "<c r=\"B6\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
        const char* head = "<?xml version=\"1.0\"?><sst xmlns=\"" MAIN_NS "\">";
        const uint64_t total = fit ? (UINT64_C(64) << 20) - 64 : UINT64_C(256) << 20;
        const uint64_t units = (total - strlen(head) - strlen("</sst>")) / 5;
        part = (struct generated){head, "<si/>", "", "</sst>", units, 0, 0};
        add_generated(archive, "xl/sharedStrings.xml", &part);
    }
    if (zip_close(archive) != 0) {
        fprintf(stderr, "cannot write %s: %s\n", out, zip_strerror(archive));
        return 1;
    }
    if (fit)
        pad_to(out, 20000000);
    return 0;
}
