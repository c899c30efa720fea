#include "declaration/row.h"

#include <functional>
#include <string_view>

#include "declaration/amount.h"
#include "declaration/annex.h"
#include "declaration/error.h"

namespace somvara {
namespace {

std::string_view TextOf(const PackedRows::Texts& texts, Slot slot) { return texts[SlotIndex(slot)]; }

PackedRows::Texts ViewsOf(const TEilute& row)
{
    PackedRows::Texts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = row.slots[i];
    return texts;
}

std::uint64_t KeyHash(const PackedRows::Texts& row)
{
    std::uint64_t hash = 0;
    for (const Slot slot : kKeySlots) {
        const std::uint64_t h = std::hash<std::string_view>{}(TextOf(row, slot));
        hash ^= h + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
}

bool EqualByKey(const PackedRows::Texts& a, const PackedRows::Texts& b)
{
    for (const Slot slot : kKeySlots)
        if (TextOf(a, slot) != TextOf(b, slot))
            return false;
    return true;
}

std::string SumOf(std::string_view a, std::string_view b, NumberFormat format)
{
    return FormatAmount(ParseSlotAmount(a, format) + ParseSlotAmount(b, format), format);
}

void AppendSlots(TEilutes& list, const TEilute& row, const Annex& annex)
{
    TEilute copy;
    for (const SlotField& field : annex.slots)
        copy.slot(field.slot) = row.slot(field.slot);
    list.push_back(copy);
}

}  // namespace

const TEilute TEilutes::operator[](std::size_t i) const
{
    const PackedRows::Texts texts = rows_.Get(i);
    TEilute row;
    for (std::size_t n = 0; n < texts.size(); ++n)
        row.slots[n] = texts[n];
    return row;
}

void TEilutes::push_back(const TEilute& row)
{
    if (rows_.size() >= KeyIndex::kNone)
        throw Error("too many rows in one list");
    const PackedRows::Texts texts = ViewsOf(row);
    const std::uint64_t hash = KeyHash(texts);
    const auto index = static_cast<std::uint32_t>(rows_.size());
    rows_.Add(texts);
    // a document may hold equal rows; only the first of them is found by a merge
    auto isKey = [&](std::uint32_t at) { return EqualByKey(rows_.Get(at), texts); };
    if (index_.Find(hash, isKey) == KeyIndex::kNone)
        index_.Insert(hash, index);
}

void TEilutes::clear()
{
    rows_.clear();
    index_.clear();
}

bool TEilutes::SumIntoFirstEqualRow(const TEilute& row, NumberFormat format)
{
    const std::optional<std::size_t> at = FirstEqualRow(row);
    if (!at)
        return false;
    PackedRows::Texts equal = rows_.Get(*at);
    // all sums are worked out first, so a failing one leaves the row unchanged
    std::array<std::string, kAmountSlots.size()> sums;
    for (std::size_t i = 0; i < sums.size(); ++i)
        sums[i] = SumOf(TextOf(equal, kAmountSlots[i]), row.slot(kAmountSlots[i]), format);
    for (std::size_t i = 0; i < sums.size(); ++i)
        equal[SlotIndex(kAmountSlots[i])] = sums[i];
    rows_.Replace(*at, equal);
    return true;
}

std::optional<std::size_t> TEilutes::FirstEqualRow(const TEilute& row) const
{
    const PackedRows::Texts texts = ViewsOf(row);
    const std::uint32_t at =
        index_.Find(KeyHash(texts), [&](std::uint32_t i) { return EqualByKey(rows_.Get(i), texts); });
    if (at == KeyIndex::kNone)
        return std::nullopt;
    return at;
}

bool MergeRowL(TEilutes& EilutesL, const TEilute& row, NumberFormat format)
{
    return EilutesL.SumIntoFirstEqualRow(row, format);
}

bool MergeRowU(TEilutes& EilutesU, const TEilute& row, NumberFormat format)
{
    return EilutesU.SumIntoFirstEqualRow(row, format);
}

void AppendRowL(TEilutes& EilutesL, const TEilute& row) { AppendSlots(EilutesL, row, kAnnexL); }

void AppendRowU(TEilutes& EilutesU, const TEilute& row) { AppendSlots(EilutesU, row, kAnnexU); }

}  // namespace somvara
