/* The floor for any expat-based reader: inflate every sheet part (and the shared
 * strings) of an .xlsx and parse it, touching every attribute and text byte. */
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

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bare_scan FILE.xlsx\n");
        return 2;
    }
    int err = 0;
    zip_t* zip = zip_open(argv[1], ZIP_RDONLY, &err);
    if (!zip) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    static char buffer[1 << 16];
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const char* name = zip_get_name(zip, (zip_uint64_t)i, 0);
        if (strncmp(name, "xl/worksheets/sheet", 19) != 0 && strcmp(name, "xl/sharedStrings.xml") != 0)
            continue;
        zip_file_t* part = zip_fopen_index(zip, (zip_uint64_t)i, 0);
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
