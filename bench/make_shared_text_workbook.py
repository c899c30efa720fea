#!/usr/bin/env python3
"""Writes a small workbook whose lines all repeat one long text, to measure how the
readers hold and clean a text shared by many lines:
  make_shared_text_workbook.py ods-repeat|xlsx-shared|xls-shared OUT
ods-repeat:  an .ods of under a kilobyte: one row of a 256 KiB name, repeated 100,000 times
ods-repeat-fit: the same with the longest name a cell holds, 32,767 characters
xlsx-shared: an .xlsx of 50,000 lines, each named by one shared string of 32,767 'Ą',
             each with an identifier of its own, so that no two lines are summed
xls-shared:  the same as an Excel 97-2003 .xls
"""
import struct
import sys
import zipfile

LINES = 50_000
FIRST_ROW = 6  # the sheet's first line
LONG_NAME = "Ą" * 32_767


def ods(path, name_length=256 * 1024):
    name = "A" * name_length
    row = ('<table:table-row table:number-rows-repeated="100000"><table:table-cell/>'
           f'<table:table-cell office:value-type="string"><text:p>{name}</text:p></table:table-cell>'
           '<table:table-cell office:value-type="float" office:value="1"/></table:table-row>')
    content = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">'
               '<office:body><office:spreadsheet><table:table table:name="GPM312 L">'
               '<table:table-row table:number-rows-repeated="5"><table:table-cell/></table:table-row>'
               f'{row}</table:table></office:spreadsheet></office:body></office:document-content>')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                '<manifest:file-entry manifest:full-path="/" '
                'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>')
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED, 9)
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED, 9)


def xlsx(path):
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rows = "".join(f'<row r="{r}"><c r="B{r}" t="s"><v>0</v></c><c r="C{r}"><v>{r}</v></c>'
                   f'<c r="H{r}"><v>1</v></c></row>' for r in range(FIRST_ROW, FIRST_ROW + LINES))
    parts = {
        "[Content_Types].xml":
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>',
        "_rels/.rels":
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets>'
            '<sheet name="GPM312 L" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        "xl/sharedStrings.xml": f'<sst xmlns="{main}" count="{LINES}" uniqueCount="1"><si><t>{LONG_NAME}</t></si></sst>',
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{main}"><sheetData>{rows}</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w") as z:
        for name, text in parts.items():
            z.writestr(name, text, zipfile.ZIP_DEFLATED, 9)


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


def shared_strings():
    """SST holding LONG_NAME, its characters continued in CONTINUE records."""
    text = LONG_NAME.encode("utf-16-le")
    records = []
    body = struct.pack("<IIHB", LINES, 1, len(LONG_NAME), 1)
    at = 0
    while True:
        room = (8224 - len(body)) // 2 * 2
        body += text[at:at + room]
        at += room
        records.append(record(0x00FC if not records else 0x003C, body))
        if at >= len(text):
            return b"".join(records)
        body = b"\x01"  # a continued string starts with its option byte again


def workbook_stream():
    cells = []
    for i in range(LINES):
        r = FIRST_ROW - 1 + i
        cells.append(record(0x00FD, struct.pack("<HHHI", r, 1, 0, 0)))
        cells.append(record(0x0203, struct.pack("<HHHd", r, 2, 0, float(r + 1))))
        cells.append(record(0x0203, struct.pack("<HHHd", r, 7, 0, 1.0)))
    sheet = bof(0x0010) + b"".join(cells) + record(0x000A, b"")
    name = "GPM312 L".encode("utf-16-le")

    def boundsheet(offset):
        return record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len("GPM312 L"), 1) + name)

    globals_size = len(bof(0x0005)) + len(shared_strings()) + len(boundsheet(0)) + len(record(0x000A, b""))
    return (bof(0x0005) + boundsheet(globals_size) + shared_strings() + record(0x000A, b"") + sheet)


def compound_file(stream):
    """A compound document holding `stream` as "Workbook", in 512-byte sectors."""
    sector = 512
    stream += b"\0" * (-len(stream) % sector)
    data_sectors = len(stream) // sector
    dir_sectors = 1
    fat_sectors = 1
    while (data_sectors + dir_sectors + fat_sectors) > fat_sectors * 128:
        fat_sectors += 1
    assert fat_sectors <= 109
    free, end, fat_mark = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
    fat = [fat_mark] * fat_sectors
    first_data = fat_sectors
    fat += [first_data + i + 1 for i in range(data_sectors - 1)] + [end]
    first_dir = first_data + data_sectors
    fat += [end]
    fat += [free] * (fat_sectors * 128 - len(fat))

    def entry(name, kind, start, size, child=0xFFFFFFFF):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 +
                struct.pack("<IIi", start, size, 0))

    directory = entry("Root Entry", 5, end, 0, child=1) + entry("Workbook", 2, first_data, len(stream))
    directory += b"\0" * (sector - len(directory))
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHH", 0x3E, 3, 0xFFFE, 9) +
              struct.pack("<H", 6) + b"\0" * 6 + struct.pack("<IIIIIIIII", 0, fat_sectors, first_dir, 0, 4096,
                                                              end, 0, end, 0))
    header += b"".join(struct.pack("<I", i) for i in range(fat_sectors)) + struct.pack("<I", free) * (109 - fat_sectors)
    assert len(header) == 512
    return header + b"".join(struct.pack("<I", v) for v in fat) + stream + directory


def xls(path):
    with open(path, "wb") as out:
        out.write(compound_file(workbook_stream()))


if __name__ == "__main__":
    kinds = {"ods-repeat": ods, "ods-repeat-fit": lambda path: ods(path, len(LONG_NAME)), "xlsx-shared": xlsx,
             "xls-shared": xls}
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    kinds[sys.argv[1]](sys.argv[2])
