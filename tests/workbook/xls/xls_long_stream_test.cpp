#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "support/cell_names.h"
#include "workbook/xls/workbook.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

using namespace somvara::testing;
using Texts = std::map<std::pair<int, int>, std::string>;

constexpr int kStrings = 3000;
constexpr int kStringColumns = 10;
constexpr int kRows = kStrings / kStringColumns;
const std::string kName = "long.xls";

struct Text {
    std::u16string utf16;
    std::string utf8;
};

// Strings of 1 to 150 characters; every third holds "ž" and is stored as UTF-16.
Text StringNumber(int i)
{
    Text text;
    const int length = (i * 37) % 150 + 1;
    for (int k = 0; k < length; ++k) {
        if (i % 3 == 0 && k % 5 == 0) {
            text.utf16 += u'\u017E';
            text.utf8 += "ž";
        } else {
            const char c = static_cast<char>('a' + (i + k) % 26);
            text.utf16 += static_cast<char16_t>(c);
            text.utf8 += c;
        }
    }
    return text;
}

struct LongWorkbook {
    Bytes stream;
    Texts texts;  // every non-empty cell
};

// A workbook stream of about 400 KB: a shared string table of about 300 KB in CONTINUE
// records, then a sheet whose rows hold shared strings, numbers, formula texts and
// inline labels. `padding` bytes of an unread record shift everything behind it.
LongWorkbook MakeLongWorkbook(std::size_t padding)
{
    LongWorkbook book;
    std::vector<std::u16string> strings;
    for (int i = 0; i < kStrings; ++i)
        strings.push_back(StringNumber(i).utf16);
    std::vector<Bytes> globals = {Record(0x00EB, Bytes(padding, 0x5A))};
    for (Bytes& record : SharedStringTable(strings))
        globals.push_back(std::move(record));

    std::vector<Bytes> cells;
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::uint16_t>(row);
        for (int column = 0; column < kStringColumns; ++column) {
            const int index = row * kStringColumns + column;
            cells.push_back(LabelSstCell(r, static_cast<std::uint16_t>(column), static_cast<std::uint32_t>(index)));
            book.texts[{row + 1, column + 1}] = StringNumber(index).utf8;
        }
        cells.push_back(NumberCell(r, 10, row + 0.5));
        book.texts[{row + 1, 11}] = std::to_string(row) + ",5";
        const std::u16string formula = u"Formulė " + std::u16string(static_cast<std::size_t>(row % 40), u'x');
        cells.push_back(FormulaCell(r, 11, FormulaNonNumber(0, 0)));
        cells.push_back(StringRecord(formula));
        book.texts[{row + 1, 12}] = "Formulė " + std::string(static_cast<std::size_t>(row % 40), 'x');
        const Text label = StringNumber(kStrings - 1 - row);
        cells.push_back(LabelCell(r, 12, label.utf16));
        book.texts[{row + 1, 13}] = label.utf8;
    }
    book.stream = WorkbookStream(globals, {{u"Lapas", cells}});
    return book;
}

// Every cell of the sheet's rows and a column past them, as texts; error values are
// content and kept as "ERROR <value>". Damage throws.
Texts ReadAll(Workbook& workbook, int lastRow, int lastColumn)
{
    Texts texts;
    for (const std::string& sheet : workbook.SheetNames()) {
        workbook.SelectSheet(sheet);
        for (int row = 1; row <= lastRow; ++row)
            for (int column = 1; column <= lastColumn; ++column) {
                std::string text;
                try {
                    text = workbook.CellText(row, column);
                } catch (const ReadError& error) {
                    if (error.kind() != ReadErrorKind::ErrorValue)
                        throw;
                    text = "ERROR " + error.detail();
                }
                if (!text.empty())
                    texts[{row, column}] = text;
            }
    }
    return texts;
}

class XlsLongStream : public ::testing::TestWithParam<std::size_t> {};

TEST_P(XlsLongStream, RecordsAndStringsAcrossReadChunksGiveEveryText)
{
    const LongWorkbook book = MakeLongWorkbook(GetParam());
    ASSERT_GT(book.stream.size(), 3u * 128 * 1024);
    auto workbook = OpenXlsWorkbookFromMemory(CompoundFile({{"Workbook", book.stream}}), kName, NumberFormat{','});
    const Texts texts = ReadAll(*workbook, kRows + 1, 14);
    ASSERT_EQ(texts.size(), book.texts.size());
    for (const auto& [cell, text] : book.texts)
        ASSERT_EQ(texts.at(cell), text) << test::CellName(cell.first, cell.second);
}

// shifts that move the read chunks' borders through record headers, bodies and strings
INSTANTIATE_TEST_SUITE_P(Shifts, XlsLongStream, ::testing::Values(0, 1, 2, 3, 5, 7, 11, 4095));

// A prefix must not pass for the whole: it is refused, or (cut after everything read)
// gives exactly the whole's texts.
template <typename Open>
void CheckPrefix(const Bytes& whole, std::size_t size, const Texts& wholeTexts, int lastRow, int lastColumn, Open open)
{
    const Bytes prefix(whole.begin(), whole.begin() + static_cast<long>(size));
    try {
        auto workbook = open(prefix);
        const Texts texts = ReadAll(*workbook, lastRow, lastColumn);
        EXPECT_EQ(texts, wholeTexts) << "a prefix of " << size << " bytes passed for the whole";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.place().file, kName) << size << ": " << error.what();
    }
}

TEST(XlsPrefixes, EveryPrefixOfTheFixtureFailsCleanlyOrGivesTheWholeFilesTexts)
{
    std::ifstream file(SOMVARA_TEST_DATA_DIR "/workbook/data/cells.xls", std::ios::binary);
    const Bytes whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(whole.empty());
    auto open = [](const Bytes& bytes) { return OpenXlsWorkbookFromMemory(bytes, kName, NumberFormat{','}); };
    const Texts wholeTexts = ReadAll(*open(whole), 14, 24);
    ASSERT_GT(wholeTexts.size(), 50u);
    for (std::size_t size = 0; size < whole.size(); ++size)
        CheckPrefix(whole, size, wholeTexts, 14, 24, open);
}

TEST(XlsPrefixes, PrefixesOfALongStreamFailCleanlyOrGiveTheWholeStreamsTexts)
{
    const LongWorkbook book = MakeLongWorkbook(0);
    auto open = [](const Bytes& bytes) { return OpenXlsStreamFromMemory(bytes, kName, NumberFormat{','}); };
    const Texts wholeTexts = ReadAll(*open(book.stream), kRows + 1, 14);
    ASSERT_EQ(wholeTexts, book.texts);
    // a prime stride reaches every kind of record at many places; the tail byte by byte
    for (std::size_t size = 0; size < book.stream.size(); size += 4099)
        CheckPrefix(book.stream, size, wholeTexts, kRows + 1, 14, open);
    for (std::size_t size = book.stream.size() - 24; size < book.stream.size(); ++size)
        CheckPrefix(book.stream, size, wholeTexts, kRows + 1, 14, open);
}

}  // namespace
}  // namespace somvara
