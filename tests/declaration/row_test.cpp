/*
 * Checks how declaration rows are merged: a new row whose slots 1, 3, 4, 5, 6 and 7 equal those of
 * a row in the list is summed into it through slots 8 and 10, and otherwise the caller appends it.
 * Row builds the input with defaults that make two rows equal unless a test changes them, and AddL
 * runs the merge and then the append. The L and U variants differ in the slots an append copies.
 * The last test drives a long random sequence through the list and through a plain scan and
 * compares the two.
 */
#include "declaration/row.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "declaration/amount.h"
#include "declaration/error.h"

namespace somvara {
namespace {

// Under kComma a text such as "12.30" counts as zero, while kPoint reads both "12,30" and "12.30".
// The sum is written with the format's own sign.
constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

// Slots 6, 7 and 11 to 14 are left as a new TEilute has them, so two rows made here agree there.
// Slots 2 and 9 can be set because they lie outside the key.
TEilute Row(std::string id, std::string name, std::string amount, std::string second = "0", std::string kind = "1",
            std::string slot9 = "0")
{
    TEilute row;
    row.slot(1) = std::move(id);
    row.slot(2) = std::move(kind);
    row.slot(3) = std::move(name);
    row.slot(4) = "A";
    row.slot(5) = "01";
    row.slot(8) = std::move(amount);
    row.slot(9) = std::move(slot9);
    row.slot(10) = std::move(second);
    return row;
}

// what a sheet reader does with every line
void AddL(TEilutes& list, const TEilute& row, NumberFormat format = kComma)
{
    // The merge has to come first: a row appended beforehand would find itself and be counted
    // twice.
    if (!MergeRowL(list, row, format))
        AppendRowL(list, row);
}

// A miss returns false and adds nothing, so appending remains the caller's step.
TEST(MergeRow, EmptyListFindsNothing)
{
    TEilutes list;
    EXPECT_FALSE(MergeRowL(list, Row("1", "JONAS", "1,00"), kComma));
    EXPECT_FALSE(MergeRowU(list, Row("1", "JONAS", "1,00"), kComma));
    EXPECT_TRUE(list.empty());
}

// The third row differs from the first in slots 2 and 9, which are not compared, so it still
// merges: 12,30 + 0,70 gives 13,00 and 1,00 + 2,50 gives 3,50. Its "3" and "99" are dropped.
TEST(MergeRow, EqualLinesSumIntoTheFirstAndKeepItsOtherSlots)
{
    TEilutes list;
    AddL(list, Row("111", "JONAS", "12,30", "1,00", "1", "15"));
    AddL(list, Row("222", "PETRAS", "5,00"));
    AddL(list, Row("111", "JONAS", "0,70", "2,50", "3", "99"));
    ASSERT_EQ(list.size(), 2u);
    const TEilute& first = list[0];
    EXPECT_EQ(first.slot(8), "13,00");
    EXPECT_EQ(first.slot(10), "3,50");
    EXPECT_EQ(first.slot(2), "1");
    EXPECT_EQ(first.slot(9), "15");
    EXPECT_EQ(list[1].slot(3), "PETRAS");
}

// Adding an X makes one key slot longer per pass; slots 6 and 7 go from empty to "X".
TEST(MergeRow, AnyKeySlotDifferenceKeepsRowsApart)
{
    for (int keySlot : {1, 3, 4, 5, 6, 7}) {
        TEilutes list;
        TEilute a = Row("111", "JONAS", "1,00");
        TEilute b = a;
        b.slot(keySlot) += "X";
        AddL(list, a);
        AddL(list, b);
        EXPECT_EQ(list.size(), 2u) << "slot " << keySlot;
    }
    // Here the differing texts have the same length, so a comparison of lengths alone would not
    // keep the rows apart.
    TEilutes list;
    TEilute a = Row("111", "JONAS", "1,00");
    TEilute b = a;
    a.slot(5) = "01";
    b.slot(5) = "02";
    AddL(list, a);
    AddL(list, b);
    EXPECT_EQ(list.size(), 2u);
}

// Neither letter case nor a trailing space is evened out before comparing, so three names under
// one id stay three rows.
TEST(MergeRow, NamesCompareByteForByte)
{
    TEilutes list;
    AddL(list, Row("1", "J\xC5\xABRAT\xC4\x97", "1,00"));  // JūRATė
    AddL(list, Row("1", "J\xC5\xAARAT\xC4\x96", "1,00"));  // JŪRATĖ
    AddL(list, Row("1", "JONAS ", "1,00"));
    EXPECT_EQ(list.size(), 3u);
}

// The rows differ in slots 11 and 14 and still merge, so these are no part of the U key. The
// values of the row that came first win.
TEST(MergeRow, UnrowsKeepTheirFirstSlotsElevenToFourteen)
{
    TEilutes list;
    TEilute first = Row("9", "ONA", "2,00");
    first.slot(11) = "LT";
    first.slot(14) = "first";
    TEilute second = first;
    second.slot(11) = "LV";
    second.slot(14) = "second";
    for (const TEilute& row : {first, second})
        if (!MergeRowU(list, row, kComma))
            AppendRowU(list, row);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot(8), "4,00");
    EXPECT_EQ(list[0].slot(11), "LT");
    EXPECT_EQ(list[0].slot(14), "first");
}

// An append copies texts as they stand: slot 10 is still "0" and not "0,00", because amounts are
// rewritten by a merge.
TEST(MergeRow, AppendCopiesOnlyTheSlotsOfItsAnnex)
{
    TEilute row = Row("1", "A", "1,00");
    for (int n = 11; n <= 14; ++n)
        row.slot(n) = "x" + std::to_string(n);
    TEilutes l, u;
    AppendRowL(l, row);
    AppendRowU(u, row);
    EXPECT_EQ(l[0].slot(10), "0");
    EXPECT_EQ(l[0].slot(11), "");
    EXPECT_EQ(l[0].slot(14), "");
    EXPECT_EQ(u[0], row);
}

// The first amount goes into the listed row and the second into the row merged with it, in slots 8
// and 10 alike.
struct SumCase {
    const char* a;
    const char* b;
    NumberFormat format;
    const char* expected;
};

// A text that cannot be read as an amount counts as zero: "1 234,00" fails on its space, so adding
// 1,00 leaves 1,00. A sum of 100000000000000 is expected in exponent form as 1E14, and a sum of
// zero carries no minus sign.
TEST(MergeRow, AmountsAreSummedAndWrittenWithTwoDecimals)
{
    const SumCase cases[] = {
        {"12,30", "0,70", kComma, "13,00"},
        {"1234,5", "0", kComma, "1234,50"},
        {"-5,00", "2,50", kComma, "-2,50"},
        {"abc", "5,00", kComma, "5,00"},
        {"", "5,00", kComma, "5,00"},
        {"1 234,00", "1,00", kComma, "1,00"},
        {"12.30", "1,00", kComma, "1,00"},
        // a document's decimal comma still counts under "."
        {"12,30", "0.70", kPoint, "13.00"},
        {"12.30", "0.70", kPoint, "13.00"},
        {"99999999999999,00", "1,00", kComma, "1E14"},
        {"999999999999,99", "0,02", kComma, "1000000000000,00"},
        {"-0,01", "0,01", kComma, "0,00"},
    };
    for (const SumCase& c : cases) {
        TEilutes list;
        AddL(list, Row("1", "A", c.a, c.a), c.format);
        // Amounts are outside the key, so the row is found even when its amount is "abc" or empty.
        ASSERT_TRUE(MergeRowL(list, Row("1", "A", c.b, c.b), c.format));
        EXPECT_EQ(list[0].slot(8), c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(list[0].slot(10), c.expected) << c.a << " + " << c.b;
    }
}

// Rows 0, 2 and 3 have the same key, and both merges go to row 0: 1,00 + 0,50 + 0,25 gives 1,75.
TEST(MergeRow, OnlyTheFirstEqualRowOfADocumentIsSummed)
{
    TEilutes list;
    // a document may carry equal rows; they are appended without merging
    list.push_back(Row("1", "A", "1,00"));
    list.push_back(Row("2", "B", "1,00"));
    list.push_back(Row("1", "A", "2,00"));
    // The source is a row of the same list. The copy has to keep 1,00 although row 0 is summed up
    // afterwards.
    list.push_back(list[0]);
    EXPECT_TRUE(MergeRowL(list, Row("1", "A", "0,50"), kComma));
    EXPECT_TRUE(MergeRowL(list, Row("1", "A", "0,25"), kComma));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].slot(8), "1,75");
    EXPECT_EQ(list[1].slot(8), "1,00");
    EXPECT_EQ(list[2].slot(8), "2,00");
    EXPECT_EQ(list[3].slot(8), "1,00");
}

// Slot 8 could be summed to 2,00, but slot 10 would reach 2E308, beyond the largest finite double.
// Both sums must therefore be known before either slot is written, or the failed merge would leave
// half a result behind.
TEST(MergeRow, OverflowingSumLeavesTheRowUnchanged)
{
    TEilutes list;
    list.push_back(Row("1", "A", "1,00", "1E308"));
    EXPECT_THROW(MergeRowL(list, Row("1", "A", "1,00", "1E308"), kComma), Error);
    EXPECT_EQ(list[0], Row("1", "A", "1,00", "1E308"));
}

// Rows grow and shrink as they are summed; every other row keeps its texts.
TEST(MergeRow, RowsThatChangeLengthKeepTheirNeighbours)
{
    TEilutes list;
    const std::string longName(300, 'N');  // a length that takes two bytes to note
    AddL(list, Row("1", longName, "1,00"));
    AddL(list, Row("2", "B", "1,00"));
    // The sums run 100000,00, then 0,50, then 1,00, so the text in slot 8 grows from four
    // characters to nine and shrinks again. Slot 10 turns from "0" into "0,00" on the way, while
    // the neighbour's slot 10 stays "0".
    for (const char* amount : {"99999,00", "-99999,50", "0,50"})
        AddL(list, Row("1", longName, amount));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Row("1", longName, "1,00", "0,00"));
    EXPECT_EQ(list[1], Row("2", "B", "1,00"));
}

// An index entry that outlived clear would report a match with a row that is gone. The two adds
// afterwards show that the index fills again from empty.
TEST(MergeRow, ClearEmptiesTheIndexToo)
{
    TEilutes list;
    AddL(list, Row("1", "A", "1,00"));
    list.clear();
    EXPECT_FALSE(MergeRowL(list, Row("1", "A", "1,00"), kComma));
    AddL(list, Row("1", "A", "1,00"));
    AddL(list, Row("1", "A", "1,00"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot(8), "2,00");
}

// The index of a copy must lead to the copy's own rows: 2,00 added to the copy leaves the source
// at 1,00, and 5,00 added to the source leaves the copy at 1,00.
TEST(MergeRow, ACopiedListMergesOnItsOwn)
{
    TEilutes list;
    AddL(list, Row("1", "A", "1,00"));
    AddL(list, Row("2", "B", "1,00"));
    TEilutes copy = list;
    AddL(copy, Row("1", "A", "2,00"));
    AddL(list, Row("2", "B", "5,00"));
    EXPECT_EQ(copy[0].slot(8), "3,00");
    EXPECT_EQ(copy[1].slot(8), "1,00");
    EXPECT_EQ(list[0].slot(8), "1,00");
    EXPECT_EQ(list[1].slot(8), "6,00");
    // Assignment replaces a list that already has rows and an index of its own.
    copy = list;
    EXPECT_EQ(copy[1].slot(8), "6,00");
}

// The index must find the row that a plain scan finds first.
TEST(MergeRow, IndexAgreesWithAPlainScan)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    TEilutes list;
    std::vector<TEilute> reference;
    auto pick = [&](int n) { return std::to_string(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 3000; ++i) {
        // With 40 ids, 3 names and 2 values of slot 6 there are at most 240 keys for 3000 rows, so
        // merges are frequent.
        TEilute row = Row(pick(40), "N" + pick(3), pick(100) + ",25", pick(10) + ",50");
        row.slot(6) = random() % 4 == 0 ? "N" : "";
        row.slot(9) = pick(1000);
        bool duplicate = random() % 50 == 0;  // rows a document could carry twice
        if (duplicate) {
            // Pushing without a merge puts several rows with one key into both lists, which is
            // where finding the first one matters.
            list.push_back(row);
            reference.push_back(row);
            continue;
        }
        bool found = false;
        for (TEilute& e : reference) {
            if (e.slot(1) == row.slot(1) && e.slot(3) == row.slot(3) && e.slot(4) == row.slot(4) &&
                e.slot(5) == row.slot(5) && e.slot(6) == row.slot(6) && e.slot(7) == row.slot(7)) {
                e.slot(8) = FormatAmount(ParseAmount(e.slot(8), kComma) + ParseAmount(row.slot(8), kComma), kComma);
                e.slot(10) = FormatAmount(ParseAmount(e.slot(10), kComma) + ParseAmount(row.slot(10), kComma), kComma);
                found = true;
                break;
            }
        }
        // The reference keeps slots 1 to 10, as an append to the L list does.
        if (!found) {
            TEilute copy;
            for (int n = 1; n <= 10; ++n)
                copy.slot(n) = row.slot(n);
            reference.push_back(copy);
        }
        // Comparing at every step shows a disagreement at the row where it begins, not just in the
        // final lists.
        EXPECT_EQ(MergeRowL(list, row, kComma), found);
        if (!found)
            AppendRowL(list, row);
    }
    ASSERT_EQ(list.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_EQ(list[i], reference[i]) << "row " << i;
}

}  // namespace
}  // namespace somvara
