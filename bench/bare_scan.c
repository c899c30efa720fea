/* The floor for any expat-based reader: inflate every sheet part (and the shared
 * strings) of an .xlsx, or the content.xml of an .ods, and parse it, touching every
 * attribute and text byte. With --inflate-only the parts are inflated and their bytes
 * summed, not parsed: the floor of any reader at all.
 *   bare_scan [--inflate-only] FILE */
#include <expat.h>
#include <stdio.h>
#include <string.h>
#include <zip.h>

static unsigned long long touched;

static void on_start(void* data, const XML_Char* name, const XML_Char** attrs)
{
    (void)data;
    (void)name;
    for (; *attrs; ++attrs)
        for (const char* c = *attrs; *c; ++c)
            touched += (unsigned char)*c;
}

static void on_text(void* data, const XML_Char* text, int len)
{
    (void)data;
    for (int i = 0; i < len; ++i)
        touched += (unsigned char)text[i];
}

static int is_sheet_part(const char* name)
{
    return strncmp(name, "xl/worksheets/sheet", 19) == 0 || strcmp(name, "xl/sharedStrings.xml") == 0 ||
           strcmp(name, "content.xml") == 0;
}

int main(int argc, char** argv)
{
    const int inflate_only = argc == 3 && strcmp(argv[1], "--inflate-only") == 0;
    if (argc != 2 + inflate_only) {
        fprintf(stderr, "usage: bare_scan [--inflate-only] FILE\n");
        return 2;
    }
    const char* path = argv[1 + inflate_only];
    int err = 0;
    zip_t* zip = zip_open(path, ZIP_RDONLY, &err);
    if (!zip) {
        fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    static char buffer[1 << 16];
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const char* name = zip_get_name(zip, (zip_uint64_t)i, 0);
        if (!is_sheet_part(name))
            continue;
        zip_file_t* part = zip_fopen_index(zip, (zip_uint64_t)i, 0);
        if (inflate_only) {
            zip_int64_t got;
            while ((got = zip_fread(part, buffer, sizeof buffer)) > 0)
                for (zip_int64_t b = 0; b < got; b += 64)
                    touched += (unsigned char)buffer[b];
            zip_fclose(part);
            continue;
        }
        XML_Parser parser = XML_ParserCreate(NULL);
        XML_SetElementHandler(parser, on_start, NULL);
        XML_SetCharacterDataHandler(parser, on_text);
        zip_int64_t got;
        while ((got = zip_fread(part, buffer, sizeof buffer)) > 0)
            if (XML_Parse(parser, buffer, (int)got, 0) == XML_STATUS_ERROR)
                break;
        XML_Parse(parser, buffer, 0, 1);
        XML_ParserFree(parser);
        zip_fclose(part);
    }
    zip_close(zip);
    printf("%llu\n", touched);
    return 0;
}
