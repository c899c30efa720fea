/*
 * Runs whole workbooks through the importer and compares the resulting rows slot by slot. ReadFile
 * opens a file, lets ReadWorkbookSheets fill both row lists and returns them; AllSlots turns a row
 * into a vector that can be compared with an expected one. The inputs are a stored .xls, the built
 * template and an .xlsx written cell by cell, which has to be closed before it is read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "declaration/amount.h"
#include "support/temp_dir.h"
#include "template/template_book.h"
#include "workbook/import.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;
using Slots = std::vector<std::string>;

// The same format goes to the workbook and to the row reader, so amounts are expected with a
// decimal comma, as in 1500,50.
constexpr NumberFormat kComma{','};

Slots AllSlots(const TEilute& row) { return Slots(row.slots.begin(), row.slots.end()); }

RowLists ReadFile(const fs::path& path)
{
    OpenedWorkbook workbook(path, kComma);
    RowLists lists;
    ReadWorkbookSheets(workbook, lists, true, kComma);
    return lists;
}

// The workbook saved by a real spreadsheet program: shared strings, formulas with cached
// results, booleans, dates, rich text, a 17-digit number and 1E20.
TEST(WorkbookImportTest, SavedXlsWorkbookGivesItsRows)
{
    const RowLists lists = ReadFile(fs::path(SOMVARA_TEST_DATA_DIR) / "workbook" / "data" / "cells.xls");
    // Slots hold the final text: markup characters are escaped, booleans become TRUE or FALSE, and
    // the 17-digit number keeps 15 significant digits, giving 1,23456789012346E16.
    const std::vector<Slots> expectedL = {
        {"38001010000", "1", "JONAS JONAITIS", "A", "01", "", "", "1500,50", "15", "225,08", "", "", "", ""},
        {"48912310000", "1", "ŪLA ŽEMAITė", "A", "12", "", "", "2,35", "20", "0,47", "", "", "", ""},
        {"LT100001", "1", "UAB &quot;RASA&quot; &amp; CO", "A", "12", "", "D", "0,08", "0", "0,00", "", "", "", ""},
        {"1,23456789012346E16", "1", "PETRAS", "A", "1234", "", "", FormatAmount(1e20, kComma), "15,5", "0,00", "", "",
         "", ""},
        {"38001010001", "1", "FORMULėS", "A", "01", "", "", "2,49", "TRUE", "1,01", "", "", "", ""},
        {"2022-03-15", "1", "RICH TEKSTAS", "B", "03", "", "", "7,25", "FALSE", "0,00", "", "", "", ""},
    };
    // A wrong count ends the test here, before the loop can index past the end of the actual list.
    ASSERT_EQ(lists.EilutesL.size(), expectedL.size());
    for (std::size_t i = 0; i < expectedL.size(); ++i)
        EXPECT_EQ(AllSlots(lists.EilutesL[i]), expectedL[i]) << "row " << i + 1;
    ASSERT_EQ(lists.EilutesU.size(), 1u);
    EXPECT_EQ(AllSlots(lists.EilutesU[0]), (Slots{"GB123", "1", "JOHN SMITH", "A", "01", "", "", "100,00", "15",
                                                  "15,00", "GB", "London &amp; Co &lt;Ltd&gt;", "1980-01-02", ""}));
}

// The template the build writes beside the programs: a header over every read column,
// and no lines.
TEST(TemplateWorkbookTest, EveryColumnHasAHeaderAndTheTemplateHasNoLines)
{
    const fs::path path = fs::path(SOMVARA_PROGRAM_DIR) / "sablonas" / "GPM312.xlsx";
    OpenedWorkbook workbook(path, kComma);
    // Each pair is a sheet number and its last column. Checks start at column 2, so column 1 is
    // left unconstrained.
    for (const auto& [sheet, lastColumn] : {std::pair{1, 17}, std::pair{2, 22}}) {
        workbook.SelectSheet(sheet);
        for (int column = 2; column <= lastColumn; ++column) {
            EXPECT_FALSE(workbook.CellText(4, column).empty()) << SheetNames(sheet) << " column " << column;
            EXPECT_EQ(workbook.CellText(5, column), std::to_string(column));
        }
    }
    RowLists lists;
    // Row 5 has text in the checked columns, so empty lists also prove that the numbering row is
    // not taken for a data line.
    ReadWorkbookSheets(workbook, lists, true, kComma);
    EXPECT_TRUE(lists.EilutesL.empty());
    EXPECT_TRUE(lists.EilutesU.empty());
}

class XlsxImportTest : public ::testing::Test {
protected:
    // Must stay above path_, since members are initialised in declaration order and path_ is built
    // from this folder.
    test::TempDir folder_;
    fs::path path_ = folder_ / "book.xlsx";
};

TEST_F(XlsxImportTest, TemplateWorkbookGivesItsRows)
{
    {
        TemplateBook book(path_);
        lxw_worksheet* l = book.sheetL();
        book.Text(l, 6, 2, "Žydrūnas");
        book.Number(l, 6, 3, 38001010000);
        // This row and row 8 merge into one. Their plain sum, 2.3498, would print as 2,35; the
        // expected 2,36 is 0.01 + 2.35, so each amount is rounded before adding.
        book.Amount(l, 6, 8, 0.0049);
        book.Number(l, 6, 9, 1);
        book.Text(l, 7, 2, "Uab Rasa & co");
        book.Text(l, 7, 5, "LT5");
        // Just too small to count as a cent: the row comes out as kind B with the 5,00 of column
        // 10.
        book.Amount(l, 7, 8, 0.0048);
        book.Amount(l, 7, 10, 5);
        book.Text(l, 7, 11, "Ž");
        book.Number(l, 7, 16, 15);
        book.Amount(l, 7, 17, 0.75);
        // Merges with row 6 although the name has outer spaces and the code is the text 01 instead
        // of the number 1; both are normalised first.
        book.Text(l, 8, 2, " Žydrūnas ");
        book.Number(l, 8, 3, 38001010000);
        book.Amount(l, 8, 8, 2.3449);
        book.Text(l, 8, 9, "01");
        // nine nameless rows (one with an amount), then a line that is still read
        book.Amount(l, 12, 8, 99);
        book.Text(l, 18, 2, "Po tarpo");
        book.Amount(l, 18, 14, 1);
        // Expected as 12, cut to two characters, whereas the single Ž above is padded to 0Ž.
        book.Number(l, 18, 15, 123);
        // ten nameless rows hide everything below
        book.Text(l, 29, 2, "Paslėptas");
        book.Amount(l, 29, 8, 1);
        book.Text(book.sheetU(), 6, 2, "Anna");
        book.Text(book.sheetU(), 6, 6, "<4>");
        book.Text(book.sheetU(), 6, 12, "PL6");
        book.Amount(book.sheetU(), 6, 19, 10);
        // The file is written out on closing, so this has to precede ReadFile.
        book.Close();
    }
    const RowLists lists = ReadFile(path_);
    ASSERT_EQ(lists.EilutesL.size(), 3u);
    EXPECT_EQ(AllSlots(lists.EilutesL[0]),
              (Slots{"38001010000", "1", "ŽYDRūNAS", "A", "01", "", "", "2,36", "0", "0,00", "", "", "", ""}));
    EXPECT_EQ(AllSlots(lists.EilutesL[1]),
              (Slots{"LT5", "3", "UAB RASA &amp; CO", "B", "0Ž", "", "", "5,00", "15", "0,75", "", "", "", ""}));
    EXPECT_EQ(AllSlots(lists.EilutesL[2]),
              (Slots{"", "", "PO TARPO", "B", "12", "N", "D", "1,00", "0", "0,00", "", "", "", ""}));
    ASSERT_EQ(lists.EilutesU.size(), 1u);
    EXPECT_EQ(AllSlots(lists.EilutesU[0]),
              (Slots{"PL6", "6", "ANNA", "B", "", "N", "", "10,00", "0", "0,00", "", "", "", "&lt;4&gt;"}));
}

}  // namespace
}  // namespace somvara
