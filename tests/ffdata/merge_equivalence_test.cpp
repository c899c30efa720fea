// Rows summed with their amounts held as cents must give the declaration that summing
// the amount texts themselves gives, byte for byte. The texts are summed here the plain
// way, one row after another, as the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "declaration/amount.h"
#include "declaration/annex.h"
#include "declaration/row.h"
#include "ffdata/writer.h"

namespace somvara {
namespace {

constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

// the reference: a list of text rows, summed into the first row equal by key
struct TextRows {
    std::vector<TEilute> rows;

    void Add(const TEilute& row, const Annex& annex, NumberFormat format)
    {
        for (TEilute& held : rows) {
            bool equal = true;
            for (const Slot key : kKeySlots)
                equal = equal && held.slot(key) == row.slot(key);
            if (!equal)
                continue;
            for (const Slot amount : kAmountSlots)
                held.slot(amount) = FormatAmount(
                    ParseSlotAmount(held.slot(amount), format) + ParseSlotAmount(row.slot(amount), format), format);
            return;
        }
        TEilute copy;
        for (const SlotField& field : annex.slots)
            copy.slot(field.slot) = row.slot(field.slot);
        rows.push_back(copy);
    }
};

std::string Declaration(const RowLists& lists)
{
    PayerSelection selection;
    selection.payerName = "UAB BANDYMAS";
    selection.payerCode = "123456789";
    selection.year = "2023";
    std::ostringstream out;
    WriteDeclaration(out, lists, selection, {});
    return out.str();
}

// amount texts a document may hold: plain ones, odd ones and ones that are no number
const std::vector<std::string> kOddTexts = {"",
                                            "0",
                                            "abc",
                                            "12,30",
                                            "12.30",
                                            " +5,5 ",
                                            "-0,00",
                                            "1,5E3",
                                            "0,005",
                                            "12,345",
                                            ",5",
                                            "7,",
                                            "1 234,50",
                                            "1e400",
                                            "1e-400",
                                            "-3",
                                            "0,1",
                                            "0,2",
                                            "+,07",
                                            "00000000000000012,34",
                                            "99999999999,99",
                                            "100000000000,00",
                                            "-100000000000,01",
                                            "123456789012,35",
                                            "1234567890123,45",
                                            "99999999999999,99",
                                            "1,2345678901234E14",
                                            "1E20",
                                            "-1e16"};

// a double as a sheet line's amount is one: a cell amount of some magnitude and sign
double RandomAmount(std::mt19937_64& random)
{
    static const double kScales[] = {1, 100, 1e4, 1e8, 1e10, 9.9e10, 1e11, 1.5e11, 1e12, 1e13, 1e14, 1e15};
    std::uniform_int_distribution<std::size_t> scale(0, std::size(kScales) - 1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double value = unit(random) * kScales[scale(random)];
    const double near = std::round(value);  // whole units and their neighbours test the edges
    return MyRoundTo(random() % 4 == 0 ? near + static_cast<double>(random() % 3) - 1 : value, 2);
}

struct Lists {
    RowLists cents;
    TextRows referenceL;
    TextRows referenceU;
};

// one sheet line: through the cents path of a sheet reader, and as texts into the reference
void AddLine(Lists& lists, bool annexU, TEilute row, std::mt19937_64& random, NumberFormat format)
{
    TEilute texts = row;
    RowCents cents;
    for (std::size_t k = 0; k < kAmountSlots.size(); ++k) {
        std::string& slot = row.slot(kAmountSlots[k]);
        if (random() % 5 == 0) {
            slot = kOddTexts[random() % kOddTexts.size()];
            texts.slot(kAmountSlots[k]) = slot;
            continue;
        }
        const double amount = RandomAmount(random);
        cents.cents[k] = CentsOfAmount(amount);
        slot = cents.cents[k] == kNoCents ? FormatAmount(amount, format) : std::string();
        texts.slot(kAmountSlots[k]) = FormatAmount(amount, format);
    }
    TEilutes& list = annexU ? lists.cents.EilutesU : lists.cents.EilutesL;
    // the sheet reader looks the key up once and then sums or appends a row that holds only
    // its annex's slots; half the lines go that way
    if (random() % 2 == 0) {
        TEilute annexRow;
        for (const SlotField& field : (annexU ? kAnnexU : kAnnexL).slots)
            annexRow.slot(field.slot) = row.slot(field.slot);
        row = annexRow;
        const TEilutes::KeyPlace place = list.FindKey(row);
        if (place.equal)
            list.SumInto(place, row, cents, format);
        else
            list.AppendNew(place, row, cents, format);
    } else if (annexU ? !MergeRowU(list, row, cents, format) : !MergeRowL(list, row, cents, format)) {
        if (annexU)
            AppendRowU(list, row, cents, format);
        else
            AppendRowL(list, row, cents, format);
    }
    (annexU ? lists.referenceU : lists.referenceL).Add(texts, annexU ? kAnnexU : kAnnexL, format);
}

TEilute RandomKeyRow(std::mt19937_64& random)
{
    TEilute row;
    row.slot(Slot::Identifier) = std::to_string(38000000000 + random() % 6);
    row.slot(Slot::IdentifierKind) = std::to_string(1 + random() % 5);
    // names of every length a key's hash reads differently, some alike but for one byte
    static const char* const kNames[] = {"",
                                         "A",
                                         "B",
                                         "AB",
                                         "ABC",
                                         "ABD",
                                         "ABCD",
                                         "ABCE",
                                         "JONAS JO",
                                         "JONAS JP",
                                         "JONAS JONAITIS",
                                         "JONAS JONAITIT",
                                         "JONAS JONAITIS 17",
                                         "JONAS JONAITIS 18"};
    if (random() % 4 != 0)
        row.slot(Slot::Name) = random() % 2 ? "JONAS" : "R&amp;D";
    else
        row.slot(Slot::Name) = kNames[random() % std::size(kNames)];
    row.slot(Slot::ClassLetter) = random() % 2 ? "A" : "B";
    row.slot(Slot::TypeCode) = "0" + std::to_string(1 + random() % 2);
    row.slot(Slot::TaxRate) = std::to_string(random() % 20);
    row.slot(Slot::Extra1) = "E" + std::to_string(random() % 3);
    return row;
}

RowLists ReferenceOf(const Lists& lists)
{
    RowLists rows;
    for (const TEilute& row : lists.referenceL.rows)
        rows.EilutesL.push_back(row);
    for (const TEilute& row : lists.referenceU.rows)
        rows.EilutesU.push_back(row);
    return rows;
}

void ExpectSameRows(const TEilutes& cents, const std::vector<TEilute>& reference)
{
    ASSERT_EQ(cents.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const TEilute copy = cents[i];
        for (std::size_t n = 0; n < kSlotCount; ++n) {
            EXPECT_EQ(copy.slots[n], reference[i].slots[n]) << "row " << i << " slot " << n + 1;
            EXPECT_EQ(cents.Slots(i)[n], reference[i].slots[n]) << "row " << i << " slot " << n + 1;
        }
    }
}

TEST(MergeEquivalence, RandomLinesGiveTheDeclarationTheTextSumsGive)
{
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 random(seed);
        // a supplement's rows first on some runs, summed into as a document's rows are
        Lists lists;
        const NumberFormat format = seed % 2 ? kComma : kPoint;
        if (seed % 4 < 2) {
            for (int i = 0; i < 8; ++i) {
                TEilute row = RandomKeyRow(random);
                for (const Slot amount : kAmountSlots)
                    row.slot(amount) = kOddTexts[random() % kOddTexts.size()];
                lists.cents.EilutesL.push_back(row);
                lists.referenceL.rows.push_back(row);
            }
        }
        for (int line = 0; line < 600; ++line)
            AddLine(lists, random() % 3 == 0, RandomKeyRow(random), random, format);
        ExpectSameRows(lists.cents.EilutesL, lists.referenceL.rows);
        ExpectSameRows(lists.cents.EilutesU, lists.referenceU.rows);
        EXPECT_EQ(Declaration(lists.cents), Declaration(ReferenceOf(lists)));

        // a copy keeps the cents, and the next command may read with the other separator
        Lists copy{lists.cents, lists.referenceL, lists.referenceU};
        const NumberFormat other = format.decimalSeparator == ',' ? kPoint : kComma;
        for (int line = 0; line < 200; ++line)
            AddLine(copy, random() % 3 == 0, RandomKeyRow(random), random, other);
        ExpectSameRows(copy.cents.EilutesL, copy.referenceL.rows);
        ExpectSameRows(copy.cents.EilutesU, copy.referenceU.rows);
        EXPECT_EQ(Declaration(copy.cents), Declaration(ReferenceOf(copy)));
    }
}

TEST(MergeEquivalence, SumsAtTheEdgeOfWholeCentsStayExact)
{
    // amounts near the largest held as cents, sums that leave that range, and sums that
    // go back into it; each pair summed into one row, as texts and as cents
    const std::vector<std::vector<std::string>> cases = {
        {"99999999999,99", "0,01", "-0,01"},
        {"100000000000,00", "0,01", "-100000000000,00"},
        {"-99999999999,99", "-99999999999,99", "199999999999,98"},
        {"50000000000,00", "50000000000,00", "50000000000,00", "-0,01"},
        {"0,10", "0,20", "-0,30"},
        {"abc", "5,00", "1,5E3"},
        {"999999999999,99", "0,01"},
    };
    for (const auto& amounts : cases) {
        TEilutes list;
        TextRows reference;
        for (const std::string& text : amounts) {
            TEilute row;
            row.slot(Slot::Name) = "JONAS";
            const std::optional<double> value = TryParseAmount(text, kComma);
            RowCents cents;
            cents.cents[0] = value ? CentsOfAmount(*value) : kNoCents;
            row.slot(Slot::Amount) = cents.cents[0] == kNoCents ? text : "";
            row.slot(Slot::Tax) = text;
            if (!MergeRowL(list, row, cents, kComma))
                AppendRowL(list, row, cents, kComma);
            TEilute texts = row;
            texts.slot(Slot::Amount) = value ? FormatAmount(*value, kComma) : text;
            reference.Add(texts, kAnnexL, kComma);
        }
        SCOPED_TRACE(amounts.front());
        ExpectSameRows(list, reference.rows);
    }
}

}  // namespace
}  // namespace somvara
