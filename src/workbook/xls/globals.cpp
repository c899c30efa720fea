#include "workbook/xls/globals.h"

#include <utility>

#include "workbook/format_detection.h"
#include "workbook/xls/container.h"

namespace somvara {
namespace {

constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kSst = 0x00FC;

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsKind = 0x0005;
constexpr std::uint8_t kWorksheetType = 0x00;

void CheckFirstRecord(XlsRecordReader& records)
{
    if (!records.Next())
        throw XlsCorrupt("the workbook stream is empty");
    switch (records.Type()) {
    case 0x0009:  // BOF of BIFF2, BIFF3, BIFF4
    case 0x0209:
    case 0x0409: throw XlsCorrupt(ReadError(FileFormat::OldExcel, OldExcelVersion(records.Type(), 0)));
    case biff::kBof: break;
    default: throw XlsCorrupt("the workbook stream does not start with a BOF record");
    }
    const auto body = records.Body();
    if (ReadU16(body, 0) != kBiff8)
        throw XlsCorrupt(ReadError(FileFormat::OldExcel, OldExcelVersion(records.Type(), ReadU16(body, 0))));
    if (ReadU16(body, 2) != kGlobalsKind)
        throw XlsCorrupt("the workbook stream does not start with its global part");
}

void ReadSharedStrings(XlsRecordReader& records, XlsGlobals& globals)
{
    // the count may lie: the table grows only with strings really there
    const std::uint32_t unique = ReadU32(records.Body(), 4);
    XlsContinuedReader reader(records, 8);
    for (std::uint32_t i = 0; i < unique && !reader.AtEnd(); ++i)
        globals.sharedStrings.Add(ReadXlsString(reader, 2));
    // a writer that miscounts (saying 0, say) leaves strings after the count; they are
    // read as far as they are whole, since nothing but the count said where the table ends
    while (!reader.AtEnd()) {
        try {
            globals.sharedStrings.Add(ReadXlsString(reader, 2));
        } catch (const XlsCorrupt&) {
            break;
        }
    }
}

}  // namespace

XlsGlobals ReadXlsGlobals(XlsRecordReader& records)
{
    XlsGlobals globals;
    records.Seek(0);
    CheckFirstRecord(records);
    bool sharedStringsRead = false;
    bool firstRecord = true;
    while (records.Next()) {
        // a FILEPASS right after the BOF was met when the stream was opened, which decrypted it
        const bool afterBof = std::exchange(firstRecord, false);
        const auto body = records.Body();
        switch (records.Type()) {
        case biff::kEof: return globals;
        case kFilePass:
            if (afterBof)
                break;
            throw XlsCorrupt("FILEPASS", ReadErrorKind::PasswordProtected);
        case kDateMode: globals.date1904 = ReadU16(body, 0) == 1; break;
        case kBoundSheet: {
            // sheets are numbered with 16 bits; more cannot be meant
            if (globals.sheets.size() > 0xFFFF)
                throw XlsCorrupt("the workbook lists more sheets than a workbook can hold");
            XlsSheetEntry sheet;
            sheet.offset = ReadU32(body, 0);
            if (body.size() < 6)
                throw XlsCorrupt("a sheet record is shorter than its contents");
            // chart sheets, macro sheets and modules hold no cells of their own
            if (body[5] != kWorksheetType)
                break;
            XlsContinuedReader reader(records, 6);
            sheet.name = ReadXlsString(reader, 1);
            globals.sheets.push_back(std::move(sheet));
            break;
        }
        case kFormat: {
            const std::uint16_t id = ReadU16(body, 0);
            XlsContinuedReader reader(records, 2);
            globals.formatCodes[id] = ReadXlsString(reader, 2);
            break;
        }
        case kXf:
            // cells name XFs with 16 bits; later ones cannot be used
            if (globals.formatOfXf.size() <= 0xFFFF)
                globals.formatOfXf.push_back(ReadU16(body, 2));
            break;
        case kSst:
            if (!sharedStringsRead)
                ReadSharedStrings(records, globals);
            sharedStringsRead = true;
            break;
        default: break;
        }
    }
    throw XlsCorrupt("the workbook stream ends before the end of its global part");
}

}  // namespace somvara
