/*
 * Builds small workbooks record by record and checks what the reader makes of them: cell texts,
 * error values, shared strings, sheet lookup and damaged input. Helpers such as Xf, Format, Sst
 * and RkInt give single records or values, OneSheetFile joins records into a file whose one sheet
 * is "Lapas", and Open hands the bytes to the reader. ErrorOf turns a thrown ReadError into a
 * value to examine. The broken files are split by when the damage must show: in the global part on
 * opening, in a sheet only when its cells are read.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/cell_names.h"
#include "workbook/xls/workbook.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

using namespace somvara::testing;

// Not a file on disk; errors about damage must carry this name as their place.
const std::string kName = "tiny.xls";

std::unique_ptr<Workbook> Open(const Bytes& file, char separator = ',')
{
    return OpenXlsWorkbookFromMemory(file, kName, NumberFormat{separator});
}

Bytes OneSheetFile(const std::vector<Bytes>& sheetRecords, const std::vector<Bytes>& globals = {})
{
    return CompoundFile({{"Workbook", WorkbookStream(globals, {{u"Lapas", sheetRecords}})}});
}

// The body is 20 bytes: font index, format id and 16 zero bytes. Cell records name an XF by its
// position among these records, so their order in the globals sets the numbers the cells use.
Bytes Xf(std::uint16_t formatId) { return Record(0x00E0, Join({U16(0), U16(formatId), Bytes(16, 0)})); }

// The code is stored one byte per character, so it may hold only characters up to U+00FF.
Bytes Format(std::uint16_t id, std::u16string_view code)
{
    return Record(0x041E, Join({U16(id), XlsString(code, false)}));
}

Bytes Continue(const Bytes& body) { return Record(0x003C, body); }

// The count is written as given and not compared with `strings`, which lets a test state a false
// one.
Bytes Sst(std::uint32_t unique, const Bytes& strings)
{
    return Record(0x00FC, Join({U32(unique), U32(unique), strings}));
}

std::uint32_t RkInt(std::int32_t value, bool times100 = false)
{
    // Bit 1 marks an integer in the upper 30 bits, bit 0 a value to be divided by 100.
    // RkInt(12345, true) is 12345 * 4 + 3 = 49383 and reads as 123.45. The value must fit in 30
    // signed bits, as the shift drops the top two.
    return (static_cast<std::uint32_t>(value) << 2) | 2u | (times100 ? 1u : 0u);
}

std::uint32_t RkFloat(double value, bool times100 = false)
{
    // An RK float is the upper half of a double with its two lowest bits used as flags. 50.0 gives
    // 0x40490000; with the divide flag it is 0x40490001 and reads as 0.5. The double's low 34 bits
    // must be zero, or precision is lost and flags get set by the value.
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32) | (times100 ? 1u : 0u);
}

// An error raised by `action`, or nothing.
template <typename Action>
std::optional<ReadError> ErrorOf(Action action)
{
    try {
        action();
    } catch (const ReadError& e) {
        return e;
    }
    return std::nullopt;
}

struct CellCase {
    const char* what;
    int row, column;  // from 1, as CellText takes them
    const char* text;
};

TEST(XlsCells, EveryValueRecordGivesTheApplicationsText)
{
    // XF 0 general, XF 1 built-in date 14, XF 2 a custom date-time code, XF 3 a custom number code
    const std::vector<Bytes> globals = {
        Format(164, u"yyyy\\-mm\\-dd hh:mm"), Format(165, u"0.00\" Eur\""), Xf(0), Xf(14), Xf(164), Xf(165)};
    // In the fifth row, an 0x04BC record stands between the formula in B5 and its STRING record,
    // and the reader has to look past it. The text of E5 is cut by a CONTINUE: "Ka" in single
    // bytes, then a new option byte and "unų" in UTF-16. The MULRK record covers B3 to D3, each
    // value with its own XF.
    const Bytes file = OneSheetFile(
        {
            BoolErrCell(0, 0, 1, false),
            BoolErrCell(0, 1, 0, false),
            LabelCell(0, 2, u"Šiaulių g. 5"),
            RkCell(1, 0, RkInt(38001)),
            RkCell(1, 1, RkInt(12345, true)),
            RkCell(1, 2, RkFloat(1.5)),
            RkCell(1, 3, RkFloat(50.0, true)),
            RkCell(1, 4, RkInt(-7)),
            Record(0x00BD, Join({U16(2), U16(1), U16(0), U32(RkInt(4)), U16(1), U32(RkInt(43000)), U16(3),
                                 U32(RkInt(25, true)), U16(3)})),
            NumberCell(3, 0, 44561.5729166667, 2),
            NumberCell(3, 1, 1234.5, 3),
            NumberCell(3, 2, -5, 1),
            NumberCell(3, 3, 0.1 + 0.2, 0),
            FormulaCell(4, 0, F64(2.494)),
            FormulaCell(4, 1, FormulaNonNumber(0, 0)),
            Record(0x04BC, Bytes(10, 0)),
            StringRecord(u"Vilnius"),
            FormulaCell(4, 2, FormulaNonNumber(1, 1)),
            FormulaCell(4, 3, FormulaNonNumber(3, 0)),
            FormulaCell(4, 4, FormulaNonNumber(0, 0)),
            Record(0x0207, Join({U16(5), Bytes{0}, Bytes{'K', 'a'}})),
            Continue(Join({Bytes{1}, Bytes{'u', 0, 'n', 0, 0x73, 0x01}})),
        },
        globals);
    // Serial 44561.5729166667 is 2021-12-31 plus 0.5729 of a day, 13 hours 45 minutes; its text
    // has seconds although the format code has none. A negative serial has no date and stays a
    // number. Row 103 lies below the last record.
    const std::vector<CellCase> cases = {
        {"boolean true", 1, 1, "TRUE"},
        {"boolean false", 1, 2, "FALSE"},
        {"inline label", 1, 3, "Šiaulių g. 5"},
        {"RK integer", 2, 1, "38001"},
        {"RK integer / 100", 2, 2, "123,45"},
        {"RK float", 2, 3, "1,5"},
        {"RK float / 100", 2, 4, "0,5"},
        {"RK negative integer", 2, 5, "-7"},
        {"MULRK first", 3, 2, "4"},
        {"MULRK date format", 3, 3, "2017-09-22"},
        {"MULRK last", 3, 4, "0,25"},
        {"custom date-time code", 4, 1, "2021-12-31 13:45:00"},
        {"custom number code stays general", 4, 2, "1234,5"},
        {"date format with a negative serial", 4, 3, "-5"},
        {"15 significant digits", 4, 4, "0,3"},
        {"formula number", 5, 1, "2,494"},
        {"formula text after a shared formula", 5, 2, "Vilnius"},
        {"formula boolean", 5, 3, "TRUE"},
        {"formula empty text", 5, 4, ""},
        {"formula text split by CONTINUE", 5, 5, "Kaunų"},
        {"empty cell", 5, 6, ""},
        {"empty row", 3 + 100, 1, ""},
    };
    auto workbook = Open(file);
    workbook->SelectSheet("LAPAS");
    for (const CellCase& c : cases)
        EXPECT_EQ(workbook->CellText(c.row, c.column), c.text) << c.what;
}

TEST(XlsCells, DatesFollowTheWorkbooksDateSystem)
{
    // DATEMODE 1 selects the 1904 system, where serial 0 is 1904-01-01. The same serial falls 1462
    // days later than in the 1900 system: 44561 is 2026-01-01 instead of 2021-12-31.
    const Bytes file =
        OneSheetFile({NumberCell(0, 0, 0, 1), NumberCell(0, 1, 44561, 1)}, {Record(0x0022, U16(1)), Xf(0), Xf(14)});
    auto workbook = Open(file);
    workbook->SelectSheet("Lapas");
    EXPECT_EQ(workbook->CellText(1, 1), "1904-01-01");
    EXPECT_EQ(workbook->CellText(1, 2), "2026-01-01");
}

TEST(XlsCells, ErrorValuesRaiseAnErrorNamingSheetAndCell)
{
    const std::vector<std::pair<std::uint8_t, const char*>> codes = {
        {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
        {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < codes.size(); ++i)
        records.push_back(BoolErrCell(1, static_cast<std::uint16_t>(i), codes[i].first, true));
    // Row 2 and column 27 count from 0, so this is AB3. Its error code sits in a formula's cached
    // result rather than in a BOOLERR record.
    records.push_back(FormulaCell(2, 27, FormulaNonNumber(2, 0x2A)));
    auto workbook = Open(OneSheetFile(records));
    workbook->SelectSheet("Lapas");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto error = ErrorOf([&] { workbook->CellText(2, static_cast<int>(i) + 1); });
        ASSERT_TRUE(error) << codes[i].second;
        EXPECT_EQ(error->kind(), ReadErrorKind::ErrorValue);
        EXPECT_EQ(error->detail(), codes[i].second);
        EXPECT_EQ(error->place().file, "");  // the workbook's content, not damage to the file
        EXPECT_EQ(error->place().sheet, "Lapas");
        EXPECT_EQ(error->place().cell, test::CellName(2, static_cast<int>(i) + 1));
    }
    const auto formulaError = ErrorOf([&] { workbook->CellText(3, 28); });
    ASSERT_TRUE(formulaError);
    EXPECT_EQ(formulaError->kind(), ReadErrorKind::ErrorValue);
    EXPECT_EQ(formulaError->detail(), "#N/A");
    EXPECT_EQ(formulaError->place().cell, "AB3");
    // the cells beside an error cell still read
    EXPECT_EQ(workbook->CellText(3, 27), "");
}

TEST(XlsSharedStrings, StringsSplitAcrossContinueRecordsAreJoined)
{
    // A break inside the characters is followed by a new option byte, which may change their
    // width. A break inside formatting runs or phonetic data has none: "Rich" has 2 runs of 4
    // bytes, 3 of the 8 bytes before the break and 5 after, and taking one of them for an option
    // byte would shift the strings that follow.
    const Bytes file = OneSheetFile(
        {LabelSstCell(0, 0, 0), LabelSstCell(0, 1, 1), LabelSstCell(0, 2, 2), LabelSstCell(0, 3, 3)},
        {
            // "Abčdef": starts compressed, goes on as UTF-16 after the break
            Sst(4, Join({U16(6), Bytes{0x00, 'A', 'b'}})),
            Continue(Join({Bytes{0x01, 0x0D, 0x01, 'd', 0, 'e', 0, 'f', 0},
                           // "Rich" with two formatting runs, broken inside the runs
                           U16(4), Bytes{0x08}, U16(2), Bytes{'R', 'i', 'c', 'h', 1, 2, 3}})),
            Continue(Join({Bytes{4, 5, 6, 7, 8},
                           // "Žūs" as UTF-16 with phonetic data, broken inside that data
                           U16(3), Bytes{0x05}, U32(6), Bytes{0x7D, 0x01, 0x6B, 0x01, 's', 0}, Bytes{9, 9}})),
            Continue(Join({Bytes{9, 9, 9, 9},
                           // a header at the very end; its characters follow with a fresh option byte
                           U16(2), Bytes{0x00}})),
            Continue(Bytes{0x00, 'O', 'K'}),
            Record(0x00FF, Bytes(10, 0)),
        });
    auto workbook = Open(file);
    workbook->SelectSheet("Lapas");
    EXPECT_EQ(workbook->CellText(1, 1), "Abčdef");
    EXPECT_EQ(workbook->CellText(1, 2), "Rich");
    EXPECT_EQ(workbook->CellText(1, 3), "Žūs");
    EXPECT_EQ(workbook->CellText(1, 4), "OK");
}

TEST(XlsSharedStrings, ACountThatLiesReadsTheStringsThereAndRefusesMissingOnes)
{
    // The table claims 4294967295 strings and holds one. Opening must still succeed, so the reader
    // cannot insist on the count; only asking for index 1 fails.
    const Bytes file =
        OneSheetFile({LabelSstCell(0, 0, 0), LabelSstCell(0, 1, 1)}, {Sst(0xFFFFFFFF, XlsString(u"vienas", false))});
    auto workbook = Open(file);
    workbook->SelectSheet("Lapas");
    EXPECT_EQ(workbook->CellText(1, 1), "vienas");
    const auto error = ErrorOf([&] { workbook->CellText(1, 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ReadErrorKind::BadRecord) << error->what();
    EXPECT_EQ(error->place().cell, "B1");
}

TEST(XlsSheets, NamesInUtf16MatchIgnoringCaseAndChartsInsideASheetArePassedOver)
{
    // The chart's EOF must not end the sheet: A3 comes after it and has to be read, while the
    // chart's 99 must not appear in A2.
    const Bytes stream = WorkbookStream(
        {}, {{u"Žemaitė", {NumberCell(0, 0, 1)}},
             {u"GPM312 L", {NumberCell(0, 0, 2), Bof(0x0020), NumberCell(1, 0, 99), Eof(), NumberCell(2, 0, 3)}}});
    auto workbook = Open(CompoundFile({{"Workbook", stream}}));
    EXPECT_EQ(workbook->SheetNames(), (std::vector<std::string>{"Žemaitė", "GPM312 L"}));
    workbook->SelectSheet("žEMAITĖ");
    EXPECT_EQ(workbook->CellText(1, 1), "1");
    workbook->SelectSheet("gpm312 l");
    EXPECT_EQ(workbook->CellText(1, 1), "2");
    EXPECT_EQ(workbook->CellText(2, 1), "");
    EXPECT_EQ(workbook->CellText(3, 1), "3");
    EXPECT_THROW(workbook->SelectSheet("Zemaite"), SheetNotFound);
}

TEST(XlsSheets, ReadingStopsAtTheRowsAskedForAndDoesNotParseTheRest)
{
    // a damaged record far below the rows read is never reached
    std::vector<Bytes> records;
    for (std::uint16_t row = 0; row < 40; ++row)
        records.push_back(NumberCell(row, 1, row));
    // A MULRK body ends with its last column; this one stops after its single value, at 10 bytes
    // instead of 12. It belongs to row 501, so asking for row 600 has to pass it.
    records.push_back(Record(0x00BD, Join({U16(500), U16(1), U16(0), U32(0)})));
    auto workbook = Open(OneSheetFile(records));
    workbook->SelectSheet("Lapas");
    for (int row = 6; row <= 30; ++row)
        EXPECT_EQ(workbook->CellText(row, 2), std::to_string(row - 1));
    const auto error = ErrorOf([&] { workbook->CellText(600, 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->place().sheet, "Lapas");
    EXPECT_EQ(workbook->CellText(7, 2), "6");  // an earlier row reads the sheet again
}

struct BrokenCase {
    const char* what;
    Bytes file;
    ReadErrorKind kind;
    FileFormat format = FileFormat::Workbook;
    std::string detail = {};  // checked when given
};

constexpr auto kBadRecord = ReadErrorKind::BadRecord;
constexpr auto kOtherFormat = ReadErrorKind::UnsupportedFormat;

std::vector<BrokenCase> BrokenWorkbooks()
{
    const Bytes good = WorkbookStream({}, {{u"Lapas", {NumberCell(0, 0, 1)}}});
    Bytes biff5 = good;
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    // The sheet record claims 0x7FFF bytes, 32767, and only 20 follow.
    const Bytes lengthPastEnd = Join({Bof(5), U16(0x0085), U16(0x7FFF), Bytes(20, 0)});
    const Bytes noGlobalEnd = Join({Bof(5), Xf(0)});
    // The Word case holds valid workbook bytes, so the stream name must decide the answer. BIFF4
    // is told by the record type 0x0409, as the body is all zeros. In the last case the first
    // record ends after one byte of a two-byte character, while a break may fall only between
    // whole characters.
    return {
        {"encrypted (FILEPASS)",
         CompoundFile({{"Workbook", WorkbookStream({Record(0x002F, Bytes(54, 0))}, {{u"Lapas", {}}})}}),
         ReadErrorKind::PasswordProtected},
        {"password-protected .xlsx",
         CompoundFile({{"EncryptionInfo", Bytes(64, 1)}, {"EncryptedPackage", Bytes(64, 2)}}),
         ReadErrorKind::PasswordProtected},
        {"Excel 5.0 Book stream", CompoundFile({{"Book", biff5}}), kOtherFormat, FileFormat::OldExcel, "Excel 5.0/95"},
        {"BIFF5 BOF in a Workbook stream", CompoundFile({{"Workbook", biff5}}), kOtherFormat, FileFormat::OldExcel,
         "Excel 5.0/95"},
        {"BIFF4 BOF", CompoundFile({{"Workbook", Record(0x0409, Bytes(6, 0))}}), kOtherFormat, FileFormat::OldExcel,
         "Excel 4.0"},
        {"Word document", CompoundFile({{"WordDocument", good}}), kOtherFormat, FileFormat::OfficeDocument, "Word"},
        {"no workbook stream", CompoundFile({{"Kita", good}}), kOtherFormat, FileFormat::Unknown},
        {"not a compound document", Bytes(600, 0x41), ReadErrorKind::DamagedPackage},
        {"empty workbook stream", CompoundFile({{"Workbook", {}}}), kBadRecord},
        {"record longer than the stream", CompoundFile({{"Workbook", lengthPastEnd}}), kBadRecord},
        {"sheet record shorter than its contents",
         CompoundFile({{"Workbook", Join({Bof(5), Record(0x0085, Bytes(3, 0)), Eof()})}}), kBadRecord},
        {"global part without its end", CompoundFile({{"Workbook", noGlobalEnd}}), kBadRecord},
        {"shared string longer than its record",
         CompoundFile({{"Workbook", WorkbookStream({Sst(1, Join({U16(50), Bytes{0, 'a', 'b'}}))}, {})}}), kBadRecord},
        {"UTF-16 character split between records",
         CompoundFile({{"Workbook",
                        WorkbookStream({Sst(1, Join({U16(2), Bytes{1, 'a'}})), Continue(Bytes{1, 0, 'b', 0})}, {})}}),
         kBadRecord},
    };
}

TEST(XlsBroken, DamagedOrUnreadableWorkbooksGiveAClearErrorWithTheFileName)
{
    for (const BrokenCase& c : BrokenWorkbooks()) {
        const auto error = ErrorOf([&] { Open(c.file); });
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
        EXPECT_EQ(error->format(), c.format) << c.what << ": " << error->what();
        if (!c.detail.empty()) {
            EXPECT_EQ(error->detail(), c.detail) << c.what;
        }
        EXPECT_EQ(error->place().file, kName) << c.what;
    }
}

// `after` starts right behind the EOF of the global part. `offset` goes into the BOUNDSHEET record
// as given, so it may point anywhere.
Bytes SheetAt(std::uint32_t offset, const Bytes& after = {})
{
    const Bytes bound = Record(0x0085, Join({U32(offset), Bytes{0, 0}, XlsString(u"Lapas", true, 1)}));
    return CompoundFile({{"Workbook", Join({Bof(5), bound, Eof(), after})}});
}

std::vector<BrokenCase> BrokenSheets()
{
    const Bytes sheetStart = Bof(0x10);
    // Where `after` begins: past the BOF, the BOUNDSHEET record and the EOF. The record has 4
    // bytes of header, 6 of offset and flags, 2 of count and option, and 10 for five UTF-16
    // characters. The sum must change together with SheetAt.
    const std::uint32_t afterGlobals = static_cast<std::uint32_t>(Bof(5).size() + 4 + 6 + 2 + 10 + Eof().size());
    // IV is the last column, index 255. The MULRK past it starts at 255 with two values and so
    // reaches 256; the mismatched one starts at 1 with one value yet names 9 as its last column. A
    // text formula needs a STRING record after it, and here a NUMBER follows.
    return {
        {"sheet offset beyond the stream", SheetAt(0x7FFFFFF0), kBadRecord},
        {"sheet offset inside another record", SheetAt(4, Join({Bof(0x10), Eof()})), kBadRecord},
        {"sheet offset on a cell record", SheetAt(afterGlobals, Join({NumberCell(0, 0, 1), Eof()})), kBadRecord},
        {"sheet without its end", SheetAt(afterGlobals, Join({sheetStart, NumberCell(0, 0, 1)})), kBadRecord},
        {"column beyond IV", OneSheetFile({NumberCell(0, 256, 1)}), kBadRecord},
        {"MULRK past IV",
         OneSheetFile({Record(0x00BD, Join({U16(0), U16(255), U16(0), U32(2), U16(0), U32(2), U16(256)}))}),
         kBadRecord},
        {"MULRK columns not matching", OneSheetFile({Record(0x00BD, Join({U16(0), U16(1), U16(0), U32(2), U16(9)}))}),
         kBadRecord},
        {"number record too short", OneSheetFile({Record(0x0203, Join({U16(0), U16(0), U16(0), U16(1)}))}), kBadRecord},
        {"formula text without its STRING record",
         OneSheetFile({FormulaCell(0, 0, FormulaNonNumber(0, 0)), NumberCell(0, 1, 1)}), kBadRecord},
        {"cells out of row order, then a damaged record",
         OneSheetFile({NumberCell(5, 0, 1), NumberCell(0, 0, 2), Record(0x0203, Bytes{0})}), kBadRecord},
    };
}

TEST(XlsBroken, DamagedSheetsGiveAClearErrorNamingTheSheet)
{
    for (const BrokenCase& c : BrokenSheets()) {
        // Opening and selecting stand outside ErrorOf, so they have to succeed; the damage may
        // show only while cells are read. Unlike an error value in a cell, it must name the file
        // as well as the sheet.
        auto workbook = Open(c.file);
        workbook->SelectSheet("Lapas");
        const auto error = ErrorOf([&] {
            for (int row = 1; row <= 10; ++row)
                workbook->CellText(row, 1);
        });
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
        EXPECT_EQ(error->place().file, kName) << c.what;
        EXPECT_EQ(error->place().sheet, "Lapas") << c.what;
    }
}

}  // namespace
}  // namespace somvara
