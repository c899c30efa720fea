#include "declaration/row.h"

#include <functional>
#include <limits>
#include <string_view>

#include "declaration/amount.h"

namespace somvara {
namespace {

constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();
constexpr int kKeySlots[] = {1, 3, 4, 5, 6, 7};

std::size_t KeyHash(const TEilute& row)
{
    std::size_t hash = 0;
    for (int n : kKeySlots) {
        std::size_t h = std::hash<std::string_view>{}(row.slot(n));
        hash ^= h + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
}

bool EqualByKey(const TEilute& a, const TEilute& b)
{
    for (int n : kKeySlots)
        if (a.slot(n) != b.slot(n))
            return false;
    return true;
}

std::string SumOf(const std::string& a, const std::string& b, NumberFormat format)
{
    return FormatAmount(ParseSlotAmount(a, format) + ParseSlotAmount(b, format), format);
}

void AppendSlots(TEilutes& list, const TEilute& row, int lastSlot)
{
    TEilute copy;
    for (int n = 1; n <= lastSlot; ++n)
        copy.slot(n) = row.slot(n);
    list.push_back(copy);
}

}  // namespace

void TEilutes::push_back(const TEilute& row)
{
    // hashed before the copy: `row` may be a row of this list
    std::size_t hash = KeyHash(row);
    std::size_t index = rows_.size();
    rows_.push_back(row);
    // the new row heads its hash chain; summing does not depend on the chain's order
    auto [head, inserted] = firstByHash_.try_emplace(hash, index);
    next_.push_back(inserted ? kNoRow : head->second);
    head->second = index;
}

void TEilutes::clear()
{
    rows_.clear();
    firstByHash_.clear();
    next_.clear();
}

bool TEilutes::SumIntoEqualRows(const TEilute& row, NumberFormat format)
{
    auto head = firstByHash_.find(KeyHash(row));
    if (head == firstByHash_.end())
        return false;
    // work out every sum first, so a failing one leaves the list unchanged
    std::vector<std::pair<std::size_t, std::array<std::string, 2>>> sums;
    for (std::size_t i = head->second; i != kNoRow; i = next_[i]) {
        const TEilute& equal = rows_[i];
        if (EqualByKey(equal, row))
            sums.push_back({i, {SumOf(equal.slot(8), row.slot(8), format),
                                SumOf(equal.slot(10), row.slot(10), format)}});
    }
    for (auto& [i, amounts] : sums) {
        rows_[i].slot(8) = std::move(amounts[0]);
        rows_[i].slot(10) = std::move(amounts[1]);
    }
    return !sums.empty();
}

std::optional<std::size_t> TEilutes::FirstEqualRow(const TEilute& row) const
{
    auto head = firstByHash_.find(KeyHash(row));
    if (head == firstByHash_.end())
        return std::nullopt;
    // the chain runs from the newest row to the oldest
    std::optional<std::size_t> first;
    for (std::size_t i = head->second; i != kNoRow; i = next_[i])
        if (EqualByKey(rows_[i], row))
            first = i;
    return first;
}

bool MergeRowL(TEilutes& EilutesL, const TEilute& row, NumberFormat format)
{
    return EilutesL.SumIntoEqualRows(row, format);
}

bool MergeRowU(TEilutes& EilutesU, const TEilute& row, NumberFormat format)
{
    return EilutesU.SumIntoEqualRows(row, format);
}

void AppendRowL(TEilutes& EilutesL, const TEilute& row) { AppendSlots(EilutesL, row, 10); }

void AppendRowU(TEilutes& EilutesU, const TEilute& row) { AppendSlots(EilutesU, row, 14); }

}  // namespace somvara
