/*
 * Checks how the payment sheet "GPM312 L" and the annex "GPM312 U" become lists of rows made of
 * text slots. The fixture fills a fake workbook through L() and U(), Open moves it into an
 * OpenedWorkbook, and ReadL, ReadU or Import reads it, recording progress on the way. The first
 * tests cover the rules for one sheet: where it ends, which cell gives which slot, and how equal
 * lines are summed. The later ones read both sheets, through one reader or two, and cover errors,
 * the size budget, lists that already hold rows, and failures or stops in a reader's thread.
 */
#include "workbook/sheet_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_workbook.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/import.h"
#include "workbook/sheet_lines.h"
#include "workbook/read_cancelled.h"

namespace somvara {
namespace {

using testing::FakeWorkbook;
using Slots = std::vector<std::string>;

constexpr NumberFormat kComma{','};

// Slots from..to of a row, for comparisons that print every value.
Slots SlotRange(const TEilute& row, int from, int to)
{
    // Both ends are included, and slots are numbered from 1.
    Slots slots;
    for (int n = from; n <= to; ++n)
        slots.push_back(row.slot(n));
    return slots;
}

// A sheet comes into being when L() or U() is first called, so a test that never calls U() has a
// workbook without an annex sheet.
class SheetReaderTest : public ::testing::Test {
protected:
    SheetReaderTest() : book_(std::make_unique<FakeWorkbook>()), fake_(book_.get()) {}

    FakeWorkbook::Sheet& L() { return SheetNamed("GPM312 L"); }
    FakeWorkbook::Sheet& U() { return SheetNamed("GPM312 U"); }

    // With `reopenable` the import may read the two sheets through two readers at once.
    void Open(bool reopenable = false, std::shared_ptr<DeclarationBudget> budget = {})
    {
        // The book is moved out on the first call, so a second one does nothing. That lets a test
        // call ReadL and then ReadU on the same workbook; a budget passed to the second call is
        // ignored.
        if (!book_)
            return;
        if (reopenable) {
            // The opener shares ownership of the book, which therefore lives as long as the opener
            // does, and each call gives a new reader over it.
            std::shared_ptr<FakeWorkbook> book = std::move(book_);
            workbook_.emplace(OpenedWorkbook::ReaderOpener([book](std::stop_token) { return book->Reopen(); }),
                              std::move(budget));
        } else {
            workbook_.emplace(std::move(book_), std::move(budget));
        }
    }

    TEilutes ReadL()
    {
        Open();
        TEilutes rows;
        ReadSheetL(*workbook_, rows, kComma, [this](int line) { progress_.push_back(line); });
        return rows;
    }

    TEilutes ReadU()
    {
        Open();
        TEilutes rows;
        ReadSheetU(*workbook_, rows, kComma, [this](int line) { progress_.push_back(line); });
        return rows;
    }

    FakeWorkbook::Sheet& SheetNamed(const std::string& name)
    {
        // The first use of a name puts a null pointer in the map, which is then filled. The
        // pointers are kept, so sheets must not move when another one is added.
        auto& sheet = sheets_[name];
        if (sheet == nullptr)
            sheet = &fake_->AddSheet(name);
        return *sheet;
    }

    std::unique_ptr<FakeWorkbook> book_;
    // Does not own the book: it stays usable after Open has moved book_ away, as the opened
    // workbook then keeps the fake alive.
    FakeWorkbook* fake_;
    std::map<std::string, FakeWorkbook::Sheet*> sheets_;
    std::optional<OpenedWorkbook> workbook_;
    std::vector<int> progress_;
};

TEST_F(SheetReaderTest, TenNamelessLinesEndTheSheetAfterTheTenth)
{
    // The call is there to create the sheet, which has no lines at all.
    L();
    EXPECT_TRUE(ReadL().empty());
    EXPECT_EQ(fake_->SheetNames().size(), 1u);
    EXPECT_EQ(L().lastRowRead, 15);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.front(), 1);
    EXPECT_EQ(progress_.back(), 10);
    EXPECT_EQ(progress_.size(), 10u);
}

TEST_F(SheetReaderTest, NineNamelessLinesDoNotEndTheSheet)
{
    for (int r = 6; r <= 8; ++r)
        L().Line(r, {{2, "Pirmas " + std::to_string(r)}, {3, std::to_string(r)}, {8, "1"}});
    // rows 9..17 are nameless, one of them with amounts: it adds nothing and still counts
    L().Line(12, {{3, "999"}, {8, "50"}, {9, "1"}});
    L().Line(18, {{2, "Antras"}, {3, "18"}, {8, "2"}});
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].slot(3), "ANTRAS");
    EXPECT_EQ(L().lastRowRead, 28);
    EXPECT_EQ(progress_.back(), 23);
}

TEST_F(SheetReaderTest, TenNamelessLinesHideTheBlockBelow)
{
    for (int r = 6; r <= 8; ++r)
        L().Line(r, {{2, "Pirmas " + std::to_string(r)}, {8, "1"}});
    // Rows 9 to 18 are the ten nameless lines that end the sheet, so this row, one further down,
    // is not reached.
    L().Line(19, {{2, "Paslėptas"}, {8, "2"}});
    const TEilutes rows = ReadL();
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(L().lastRowRead, 18);
}

TEST_F(SheetReaderTest, IdentifierIsTheFirstFilledCellOfItsGroup)
{
    // The group is columns 3 to 7. Slot 1 takes the trimmed text and slot 2 the place within the
    // group, so column 5 gives 3 and column 7 gives 5. Where several cells are filled the leftmost
    // wins, and with none filled both slots stay empty.
    L().Line(6, {{2, "a"}, {5, " LT5 "}, {7, "LT7"}});
    L().Line(7, {{2, "b"}, {3, "LT3"}, {6, "LT6"}});
    L().Line(8, {{2, "c"}, {8, "1"}});
    L().Line(9, {{2, "d"}, {7, "A&B"}});
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(SlotRange(rows[0], 1, 2), (Slots{"LT5", "3"}));
    EXPECT_EQ(SlotRange(rows[1], 1, 2), (Slots{"LT3", "1"}));
    EXPECT_EQ(SlotRange(rows[2], 1, 2), (Slots{"", ""}));
    EXPECT_EQ(SlotRange(rows[3], 1, 2), (Slots{"A&amp;B", "5"}));
}

TEST_F(SheetReaderTest, AnnexIdentifierGroupHasSixColumns)
{
    // Here the group is columns 7 to 12, so column 12 gives 6. Column 3 lies outside it and must
    // not be taken for an identifier.
    U().Line(6, {{2, "a"}, {3, "not an id"}, {12, "GB12"}});
    U().Line(7, {{2, "b"}, {7, "DE7"}, {12, "GB12"}});
    const TEilutes rows = ReadU();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(SlotRange(rows[0], 1, 2), (Slots{"GB12", "6"}));
    EXPECT_EQ(SlotRange(rows[1], 1, 2), (Slots{"DE7", "1"}));
}

// One line of the payment sheet and what must come of it. The expected slots are class, code, the
// N mark, the D mark, the amount, the text of column 16 and the amount of column 17, in that
// order.
struct CaseChoice {
    const char* what;
    std::vector<std::pair<int, std::string>> cells;  // L columns 8..17
    Slots slots4to10;
};

TEST_F(SheetReaderTest, FirstPositiveAmountChoosesClassCodeAndMarks)
{
    // Columns 8 to 15 are four pairs of amount and code, and the first pair whose amount is
    // positive after rounding decides the line. 0,004 rounds to zero, so the next pair is taken;
    // 2,3449 becomes 2,35, where plain rounding to cents would give 2,34. With no positive amount
    // the class, code and marks stay empty, and the 15 and 7 in the last two columns are left out
    // as well.
    const std::vector<CaseChoice> cases = {
        {"case 1 hides case 2",
         {{8, "100"}, {9, "1"}, {10, "50"}, {11, "2"}, {16, "15"}, {17, "15"}},
         {"A", "01", "", "", "100,00", "15", "15,00"}},
        {"0.004 rounds to nothing",
         {{8, "0,004"}, {9, "1"}, {10, "5"}, {11, "2"}},
         {"B", "02", "", "", "5,00", "0", "0,00"}},
        {"0.49 of a cent rounds up, case 3", {{12, "2,3449"}, {13, "12"}}, {"A", "12", "N", "", "2,35", "0", "0,00"}},
        {"case 4", {{14, "7"}, {15, "123"}, {17, "1,05"}}, {"B", "12", "N", "D", "7,00", "0", "1,05"}},
        {"negative amount never counts",
         {{8, "-5"}, {9, "1"}, {10, "3"}, {11, "2"}},
         {"B", "02", "", "", "3,00", "0", "0,00"}},
        {"point is no separator under comma",
         {{8, "12.50"}, {9, "1"}, {12, "1"}, {13, "3"}},
         {"A", "03", "N", "", "1,00", "0", "0,00"}},
        {"no positive amount", {{8, "0"}, {9, "1"}, {16, "15"}, {17, "7"}}, {"", "", "", "", "0", "", "0"}},
    };
    int r = 6;
    for (const auto& c : cases) {
        // A different name on each line keeps the lines from being summed, so row i of the result
        // belongs to case i. The cells set below are added to the same line.
        L().Line(r, {{2, "Vardas " + std::to_string(r)}});
        for (const auto& [column, text] : c.cells)
            L().Line(r, {{column, text}});
        ++r;
    }
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(SlotRange(rows[i], 4, 10), cases[i].slots4to10) << cases[i].what;
}

TEST_F(SheetReaderTest, AnnexAmountColumnsAreShifted)
{
    // The amounts, codes and the two columns after them lie five columns further right than in the
    // payment sheet: 8 becomes 13 and 17 becomes 22.
    U().Line(6, {{2, "a"}, {13, "10"}, {14, "1"}, {17, "20"}, {18, "2"}, {21, "15"}, {22, "1,5"}});
    U().Line(7, {{2, "b"}, {15, "4"}, {16, "7"}});
    U().Line(8, {{2, "c"}, {19, "4"}, {20, "9"}, {21, ""}});
    const TEilutes rows = ReadU();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(SlotRange(rows[0], 4, 10), (Slots{"A", "01", "", "", "10,00", "15", "1,50"}));
    EXPECT_EQ(SlotRange(rows[1], 4, 10), (Slots{"B", "07", "", "", "4,00", "0", "0,00"}));
    EXPECT_EQ(SlotRange(rows[2], 4, 10), (Slots{"B", "09", "N", "", "4,00", "0", "0,00"}));
}

TEST_F(SheetReaderTest, CodeRuleCountsCharactersNotBytes)
{
    // One character gets a zero in front, three lose the last one and set the D mark, and other
    // lengths stay as they are. The count is taken after trimming and before escaping: "1<2" has
    // three characters and gives "1&lt;" with D, and "&" has one. "ĄČĘ" is three characters in six
    // bytes. A space left at the end by the cut is dropped, so "1 2" gives "1".
    const std::vector<std::pair<std::string, Slots>> codes = {
        {"1", {"01", ""}},     {"12", {"12", ""}},      {"123", {"12", "D"}}, {"1234", {"1234", ""}},
        {"", {"", ""}},        {"Ž", {"0Ž", ""}},       {"ĄČĘ", {"ĄČ", "D"}}, {" 7 ", {"07", ""}},
        {"&", {"0&amp;", ""}}, {"1<2", {"1&lt;", "D"}}, {"1 2", {"1", "D"}},  {"1\n2", {"1", "D"}},
    };
    int r = 6;
    for (const auto& [code, expected] : codes) {
        // The amount in column 8 is needed, since without a positive amount the code is not used.
        L().Line(r, {{2, "Kodas " + std::to_string(r)}, {8, "1"}, {9, code}});
        ++r;
    }
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(rows[i].slot(5), codes[i].second[0]) << "code '" << codes[i].first << "'";
        EXPECT_EQ(rows[i].slot(7), codes[i].second[1]) << "code '" << codes[i].first << "'";
    }
}

TEST_F(SheetReaderTest, SlotNineIsTheTextAsTypedOrZero)
{
    // The text is trimmed and escaped but not read as a number, so "12.5" keeps its point although
    // the comma is the decimal separator. An empty cell gives "0".
    L().Line(6, {{2, "a"}, {8, "1"}, {16, ""}});
    L().Line(7, {{2, "b"}, {8, "1"}, {16, " 15 "}});
    L().Line(8, {{2, "c"}, {8, "1"}, {16, "12.5"}});
    L().Line(9, {{2, "d"}, {8, "1"}, {16, "a&\"b\""}});
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].slot(9), "0");
    EXPECT_EQ(rows[1].slot(9), "15");
    EXPECT_EQ(rows[2].slot(9), "12.5");
    EXPECT_EQ(rows[3].slot(9), "a&amp;&quot;b&quot;");
}

TEST_F(SheetReaderTest, NamesAreTrimmedUpperCasedInAsciiAndEscaped)
{
    // Letters outside ASCII keep their case, so the small ū in the second name stays. Escaping
    // comes after the change of case; the other way round "&amp;" would turn into "&AMP;".
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Uab Rasa & co", "UAB RASA &amp; CO"},
        {"Žydrūnas", "ŽYDRūNAS"},
        {"  uab \"Vėjas\"\t", "UAB &quot;VėJAS&quot;"},
        {"<b>", "&lt;B&gt;"},
    };
    int r = 6;
    for (const auto& [name, expected] : names) {
        L().Line(r, {{2, name}, {3, std::to_string(r)}, {8, "1"}});
        ++r;
    }
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(rows[i].slot(3), names[i].second);
}

TEST_F(SheetReaderTest, EqualLinesAreSummedIntoTheFirstRow)
{
    // Rows 6 and 8 are equal once the name is trimmed and upper-cased and the code padded. Their
    // amounts add up, 10,5 + 4,5 = 15,00 and 1,58 + 0,67 = 2,25, while slot 9 keeps the 15 of the
    // first line. Row 9 has another code and so stays a row of its own.
    L().Line(6, {{2, "Jonas"}, {3, "380"}, {8, "10,5"}, {9, "1"}, {16, "15"}, {17, "1,58"}});
    L().Line(7, {{2, "Petras"}, {3, "390"}, {8, "1"}, {9, "1"}});
    L().Line(8, {{2, " JONAS "}, {3, "380"}, {8, "4,5"}, {9, "01"}, {16, "20"}, {17, "0,67"}});
    L().Line(9, {{2, "Jonas"}, {3, "380"}, {8, "1"}, {9, "2"}});
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(SlotRange(rows[0], 1, 10), (Slots{"380", "1", "JONAS", "A", "01", "", "", "15,00", "15", "2,25"}));
    EXPECT_EQ(rows[1].slot(3), "PETRAS");
    EXPECT_EQ(rows[2].slot(5), "02");
}

TEST_F(SheetReaderTest, AnnexExtrasAreEscapedAndKeptFromTheFirstLine)
{
    // Columns 3 to 6 fill slots 11 to 14. They play no part in deciding whether lines are equal:
    // GB and US are still summed. The later line does not fill a gap either, so slot 14 stays
    // empty although row 7 has a text for it.
    U().Line(
        6, {{2, "John & Co"}, {3, "GB"}, {4, "London & <Ltd>"}, {5, "1980-01-02"}, {7, "X1"}, {13, "100"}, {14, "1"}});
    U().Line(7, {{2, "John & co"}, {3, "US"}, {6, "kitas"}, {7, "X1"}, {13, "50"}, {14, "1"}});
    const TEilutes rows = ReadU();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].slot(3), "JOHN &amp; CO");
    EXPECT_EQ(rows[0].slot(8), "150,00");
    EXPECT_EQ(SlotRange(rows[0], 11, 14), (Slots{"GB", "London &amp; &lt;Ltd&gt;", "1980-01-02", ""}));
}

TEST_F(SheetReaderTest, PaymentRowsLeaveTheExtraSlotsEmpty)
{
    // In this sheet columns 3 to 6 belong to the identifier group, so their texts must not turn up
    // in the annex's extra slots.
    L().Line(6, {{2, "a"}, {3, "1"}, {4, "2"}, {5, "3"}, {6, "4"}, {8, "1"}});
    const TEilutes rows = ReadL();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(SlotRange(rows[0], 11, 14), (Slots{"", "", "", ""}));
}

TEST_F(SheetReaderTest, ErrorCellEndsTheReadNamingItsPlace)
{
    L().Line(6, {{2, "a"}, {8, "1"}});
    L().Line(7, {{2, "b"}, {8, "1"}});
    // The arguments are row and column, so this is J8.
    L().Error(8, 10);
    L().Line(9, {{2, "c"}, {8, "1"}});
    Open();
    TEilutes rows;
    try {
        ReadSheetL(*workbook_, rows, kComma);
        FAIL() << "the error cell was not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.place().sheet, "GPM312 L");
        EXPECT_EQ(e.place().cell, "J8");
    }
    // Rows taken before the error stay in the caller's list.
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(SheetReaderTest, ErrorCellOfANamelessLineIsReportedToo)
{
    L().Line(6, {{2, "a"}, {8, "1"}});
    // The annex has no named line at all, yet the error still has to come out; a nameless line
    // adds no row but its cells are looked at.
    U().Error(7, 22);
    EXPECT_EQ(ReadL().size(), 1u);
    EXPECT_THROW(ReadU(), Error);
}

TEST_F(SheetReaderTest, FailureOfTheCallerStopsTheReadAhead)
{
    // 20,000 lines are far more than should be read ahead, so the last row read shows whether the
    // helper thread stopped early.
    for (int r = 6; r < 20006; ++r)
        L().Line(r, {{2, "Vardas"}, {8, "1"}});
    Open();
    TEilutes rows;
    auto cancel = [](int line) {
        if (line == 3)
            throw std::runtime_error("atšaukta");
    };
    EXPECT_THROW(ReadSheetL(*workbook_, rows, kComma, cancel), std::runtime_error);
    // The lines are all alike, so those taken before the exception make one row.
    EXPECT_EQ(rows.size(), 1u);
    // the helper thread stopped with a few batches read ahead, not at the end of the sheet
    EXPECT_LT(L().lastRowRead, 10000);
}

TEST_F(SheetReaderTest, TextRepeatedDownAColumnIsMarkedUnchangedAcrossBatches)
{
    // more lines than one batch takes; the name column repeats one text, then another
    const std::string first(1000, 'a');
    // 700 lines, in rows 6 to 705. The name changes once, at row 606, while the identifier is new
    // on each line.
    for (int r = 6; r < 706; ++r)
        L().Line(r, {{2, r < 606 ? first : "kitas"}, {3, std::to_string(r)}, {8, "1"}});
    Open();
    workbook_->SelectSheet(1);
    // Columns 2 to 17 are asked for, so cells[0] is the name, cells[1] the identifier in column 3
    // and cells[2] the empty column 4.
    SheetLines lines(*workbook_, 2, 17);
    std::vector<int> nameChanges;
    int idChanges = 0;
    int row = 0;
    std::span<const LineCell> cells;
    // Next sets the row before it is compared, so the loop ends with row at 706, the first line
    // past the filled ones.
    while (lines.Next(row, cells) && row < 706) {
        // every line, the first of a batch and the others alike, holds its own texts
        ASSERT_EQ(cells[0].text, row < 606 ? first : "kitas") << row;
        ASSERT_EQ(cells[1].text, std::to_string(row)) << row;
        if (cells[0].changed)
            nameChanges.push_back(row);
        idChanges += cells[1].changed ? 1 : 0;
        // a cell that stays empty down the column is never taken for a new text
        EXPECT_FALSE(cells[2].changed) << row;
    }
    EXPECT_EQ(row, 706);
    // A batch that begins in the middle of a run of equal names must not mark its first line as
    // changed, or more rows would be listed here.
    EXPECT_EQ(nameChanges, (std::vector<int>{6, 606}));
    EXPECT_EQ(idChanges, 700);
}

// Both ways of reading the two sheets: one after the other through one reader, and side by
// side through two.
class ImportTest : public SheetReaderTest, public ::testing::WithParamInterface<bool> {
protected:
    // The lists are taken by value and returned, so the rows a test passes in stay as they were
    // for comparison.
    RowLists Import(RowLists lists = {}, bool emptyListsFirst = true)
    {
        Open(GetParam());
        ReadWorkbookSheets(*workbook_, lists, emptyListsFirst, kComma, [this](int line) { progress_.push_back(line); });
        return lists;
    }
};

// Bool gives false and true, so each test below runs once with one reader and once with a workbook
// that can be opened again.
INSTANTIATE_TEST_SUITE_P(OneOrTwoReaders, ImportTest, ::testing::Bool());

TEST_P(ImportTest, MissingSheetGivesNoRows)
{
    // U() is never called, so the workbook has no annex sheet; that must give an empty list and
    // not an error.
    L().Line(6, {{2, "a"}, {8, "1"}});
    const RowLists lists = Import();
    EXPECT_EQ(lists.EilutesL.size(), 1u);
    EXPECT_TRUE(lists.EilutesU.empty());
}

TEST_P(ImportTest, BothSheetsAreReadAndShownInProgress)
{
    for (int r = 6; r < 9; ++r)
        L().Line(r, {{2, "L" + std::to_string(r)}, {8, "1"}});
    for (int r = 6; r < 36; ++r)
        U().Line(r, {{2, "U" + std::to_string(r)}, {13, "1"}});
    const RowLists lists = Import();
    EXPECT_EQ(lists.EilutesL.size(), 3u);
    EXPECT_EQ(lists.EilutesU.size(), 30u);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.front(), 1);
    // The annex has 30 lines, and the ten nameless ones that end it are reported too, which makes
    // 40.
    EXPECT_EQ(progress_.back(), 40);
}

TEST_P(ImportTest, ErrorPartWayIsNotDropped)
{
    // A long annex means that, with two readers, the other sheet may still be being read when the
    // payment sheet fails in its second line.
    for (int r = 6; r < 3006; ++r)
        U().Line(r, {{2, "b"}, {13, "1"}});
    L().Line(6, {{2, "a"}, {8, "1"}});
    L().Error(7, 8);
    try {
        Import();
        FAIL() << "the error cell was dropped";
    } catch (const SheetNotFound&) {
        FAIL() << "reported as a missing sheet";
    } catch (const Error& e) {
        EXPECT_EQ(e.place().cell, "H7");
        EXPECT_EQ(e.place().sheet, "GPM312 L");
    }
}

TEST_P(ImportTest, ErrorInTheAnnexSheetIsNotDropped)
{
    L().Line(6, {{2, "a"}, {8, "1"}});
    U().Line(6, {{2, "b"}, {13, "1"}});
    // Rows 7 to 11 are five nameless lines, too few to end the sheet, so the read does reach E12.
    U().Error(12, 5);
    try {
        Import();
        FAIL() << "the error cell was dropped";
    } catch (const Error& e) {
        EXPECT_EQ(e.place().cell, "E12");
        EXPECT_EQ(e.place().sheet, "GPM312 U");
    }
}

TEST_P(ImportTest, RowsBeyondTheBudgetOfBothSheetsStopTheRead)
{
    struct Case {
        const char* what;
        bool distinctLines;
        bool refused;
    };
    // room for three rows of these short texts, not four
    const Case cases[] = {
        {"four rows, two a sheet: each sheet alone fits", true, true},
        {"equal lines summed into one row a sheet spend nothing more", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The book, the plain pointer to it and the map of sheets are renewed together. The map
        // would otherwise hand out sheets of the previous case's book, and Open does nothing
        // without a new one.
        book_ = std::make_unique<FakeWorkbook>();
        fake_ = book_.get();
        sheets_.clear();
        for (int r = 6; r < 8; ++r) {
            // Different identifiers give two rows a sheet and four in all; equal ones are summed
            // into one row a sheet.
            const std::string id = c.distinctLines ? std::to_string(r) : "1";
            L().Line(r, {{2, "Jonas"}, {3, id}, {8, "1"}});
            U().Line(r, {{2, "John"}, {7, id}, {13, "1"}});
        }
        // One budget serves both sheets. Two rows fit in it, so it is the sum over both sheets
        // that goes past the limit.
        Open(GetParam(), std::make_shared<DeclarationBudget>("knyga.xlsx", 0, OutputBound{0, 1500}));
        RowLists lists;
        try {
            ReadWorkbookSheets(*workbook_, lists, true, kComma);
            EXPECT_FALSE(c.refused) << "read past the budget";
            EXPECT_EQ(lists.EilutesL.size() + lists.EilutesU.size(), 2u);
        } catch (const ReadError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.kind(), ReadErrorKind::TooLarge);
            EXPECT_EQ(e.place().file, "knyga.xlsx");
            // The row that no longer fits is the second of its sheet. The sheet is not checked,
            // since with two readers either one may come last.
            EXPECT_EQ(e.place().cell, "B7");
            EXPECT_NE(e.detail().find("the declaration would take more than"), std::string::npos) << e.detail();
        }
    }
}

TEST(OpenedWorkbookTest, RowsOfAFileAreBoundedByItsSize)
{
    test::TempDir dir;
    const std::filesystem::path path = dir / "knyga.xlsx";
    std::ofstream(path, std::ios::binary) << test::MakeZip(test::MinimalParts(""));
    const OpenedWorkbook workbook(path, kComma);
    ASSERT_NE(workbook.Budget(), nullptr);
    // The 257 is the 256 MiB plus one for the part of a MiB cut off by the shift. A file of 2,000
    // bytes gives 128,000 bytes, which the shift turns into 0, so the text says 257 MiB.
    EXPECT_EQ(workbook.Budget()->Describe(), "64 times the file plus 256 MiB, " +
                                                 std::to_string(((64 * std::filesystem::file_size(path)) >> 20) + 257) +
                                                 " MiB");
}

TEST_P(ImportTest, SupplementSumsIntoRowsAlreadyThere)
{
    L().Line(6, {{2, "Jonas"}, {3, "380"}, {8, "5"}, {9, "1"}});
    U().Line(6, {{2, "John"}, {7, "GB1"}, {13, "2"}, {14, "1"}});
    RowLists earlierLists;
    TEilute earlier;
    // The slots as an earlier read would have left them; the first is slot 1. Name, identifier and
    // code match the line in the sheet, so its 5 is added to the 10,00 here.
    earlier.slots = {"380", "1", "JONAS", "A", "01", "", "", "10,00", "15", "1,50", "", "", "", ""};
    earlierLists.EilutesL.push_back(earlier);
    TEilute other = earlier;
    // A different name in the annex list, so the line read for John is put after this row and not
    // summed into it.
    other.slot(3) = "KITAS";
    earlierLists.EilutesU.push_back(other);

    const RowLists lists = Import(earlierLists, false);
    ASSERT_EQ(lists.EilutesL.size(), 1u);
    EXPECT_EQ(lists.EilutesL[0].slot(8), "15,00");
    ASSERT_EQ(lists.EilutesU.size(), 2u);
    EXPECT_EQ(lists.EilutesU[1].slot(3), "JOHN");
}

TEST_P(ImportTest, NewDeclarationEmptiesBothListsFirst)
{
    // The payment sheet is missing, yet its list must lose the stale row too: emptying does not
    // depend on finding the sheet.
    U().Line(6, {{2, "John"}, {13, "2"}});
    RowLists stale;
    TEilute row;
    row.slot(3) = "SENAS";
    stale.EilutesL.push_back(row);
    stale.EilutesU.push_back(row);
    const RowLists lists = Import(stale, true);
    EXPECT_TRUE(lists.EilutesL.empty());
    ASSERT_EQ(lists.EilutesU.size(), 1u);
    EXPECT_EQ(lists.EilutesU[0].slot(3), "JOHN");
}

// A reader that runs out of memory on reaching a row of one sheet.
class StarvedAt final : public Workbook {
public:
    StarvedAt(std::unique_ptr<Workbook> inner, std::string sheet, int row)
        : inner_(std::move(inner)), sheet_(std::move(sheet)), row_(row)
    {
    }
    std::vector<std::string> SheetNames() const override { return inner_->SheetNames(); }
    void SelectSheet(std::string_view name) override
    {
        // The inner reader goes first: if it throws because the sheet is missing, the remembered
        // name still matches the sheet that is selected.
        inner_->SelectSheet(name);
        active_ = name;
    }
    std::string CellText(int row, int column) override
    {
        // Other sheets, and the rows above the given one, are read as usual, so the failure comes
        // in the middle of a read and not at its start.
        if (active_ == sheet_ && row >= row_)
            throw std::bad_alloc();
        return inner_->CellText(row, column);
    }
    int NextStoredRow(int row) override { return inner_->NextStoredRow(row); }
    std::vector<int> StoredColumns(int row) override { return inner_->StoredColumns(row); }

private:
    std::unique_ptr<Workbook> inner_;
    std::string sheet_;
    int row_;
    std::string active_;
};

class ReaderThreadTest : public SheetReaderTest {
protected:
    // 3,000 lines a sheet, so that the row 2000 at which a starved reader fails lies well inside.
    ReaderThreadTest()
    {
        for (int r = 6; r < 3006; ++r) {
            L().Line(r, {{2, "Vardas"}, {8, "1"}});
            U().Line(r, {{2, "Vardas"}, {13, "1"}});
        }
    }

    // The first opening gives the reader of the payment sheet, the next the annex's.
    void OpenWith(OpenedWorkbook::ReaderOpener first, OpenedWorkbook::ReaderOpener next)
    {
        // The counter lives in the lambda, which has to be mutable for it. The order of the
        // openings alone decides which opener is used, and any after the second goes to the second
        // opener again.
        workbook_.emplace(OpenedWorkbook::ReaderOpener([first, next, opened = 0](std::stop_token stop) mutable {
            return opened++ == 0 ? first(stop) : next(stop);
        }));
    }

    OpenedWorkbook::ReaderOpener Plain()
    {
        // Takes the book out of the fixture, so it can be called once in a test. Copies of the
        // opener it returns share that book, which is how several cases use it.
        std::shared_ptr<FakeWorkbook> book = std::move(book_);
        return [book](std::stop_token) -> std::unique_ptr<Workbook> { return book->Reopen(); };
    }

    static OpenedWorkbook::ReaderOpener StarvedIn(OpenedWorkbook::ReaderOpener open, const char* sheet)
    {
        // The sheet name is kept as a pointer, so it must outlive the opener, as a string literal
        // does.
        return [open, sheet](std::stop_token stop) -> std::unique_ptr<Workbook> {
            return std::make_unique<StarvedAt>(open(stop), sheet, 2000);
        };
    }
};

TEST_F(ReaderThreadTest, FailureInsideAReadersThreadReachesTheCaller)
{
    const OpenedWorkbook::ReaderOpener plain = Plain();
    // Fails before there is any reader, unlike the starved ones, which fail while reading.
    const OpenedWorkbook::ReaderOpener starvedOpen = [](std::stop_token) -> std::unique_ptr<Workbook> {
        throw std::bad_alloc();
    };
    const struct {
        const char* name;
        OpenedWorkbook::ReaderOpener payments;
        OpenedWorkbook::ReaderOpener annex;
    } cases[] = {
        {"reading ahead the payment sheet", StarvedIn(plain, "GPM312 L"), plain},
        {"reading the annex sheet", plain, StarvedIn(plain, "GPM312 U")},
        {"opening the annex's reader", plain, starvedOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.payments, c.annex);
        RowLists lists;
        // The exception has to keep its type on the way from the reader's thread to the caller.
        EXPECT_THROW(ReadWorkbookSheets(*workbook_, lists, true, kComma), std::bad_alloc);
    }
}

TEST_F(ReaderThreadTest, FailedPaymentSheetDoesNotWaitForTheAnnexToOpen)
{
    L().Error(7, 8);
    // Declared outside the opener, which stores the token it was given, so that the test can look
    // at it after the read has failed.
    std::stop_token annexStop;
    const auto slowOpen = [&annexStop](std::stop_token stop) -> std::unique_ptr<Workbook> {
        annexStop = stop;
        // opening a large workbook, a step at a time
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
            if (stop.stop_requested())
                throw ReadCancelled();
        // Reached if no stop comes within 60 seconds; the limit turns a wait without end into a
        // failed test.
        throw std::runtime_error("the open was not stopped");
    };
    OpenWith(Plain(), slowOpen);
    RowLists lists;
    const auto start = std::chrono::steady_clock::now();
    // The cell error of the payment sheet must come out, not the ReadCancelled that stopping the
    // annex causes.
    EXPECT_THROW(ReadWorkbookSheets(*workbook_, lists, true, kComma), CellErrorValue);
    // 20 seconds leaves room for a slow machine and is still well short of the 60 the opener would
    // take if it were not stopped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A token never assigned would say no here, so this also shows that the opening of the annex
    // had begun.
    EXPECT_TRUE(annexStop.stop_requested());
}

TEST(OpenedWorkbookTest, SheetsAreChosenByNumber)
{
    auto book = std::make_unique<FakeWorkbook>();
    // The annex is added first, to show that number 1 means the sheet named "GPM312 L" and not the
    // first one in the workbook.
    book->AddSheet("GPM312 U").Line(6, {{2, "priedas"}});
    book->AddSheet("GPM312 L").Line(6, {{2, "išmokos"}});
    OpenedWorkbook workbook(std::move(book));
    // A workbook made from a ready reader has no way to open a second one, so the opener is empty.
    EXPECT_EQ(workbook.AnotherReader(), nullptr);
    workbook.SelectSheet(1);
    EXPECT_EQ(workbook.CellText(6, 2), "išmokos");
    workbook.SelectSheet(2);
    EXPECT_EQ(workbook.CellText(6, 2), "priedas");
    EXPECT_THROW(workbook.SelectSheet(3), Error);

    auto annexOnly = std::make_unique<FakeWorkbook>();
    annexOnly->AddSheet("GPM312 U");
    OpenedWorkbook withoutPayments(std::move(annexOnly));
    // The number is valid but its sheet is absent, which is told apart from a number that stands
    // for no sheet.
    EXPECT_THROW(withoutPayments.SelectSheet(1), SheetNotFound);
}

}  // namespace
}  // namespace somvara
