#pragma once

#include <array>
#include <cstddef>

namespace somvara {

// The 14 text slots of a declaration row, numbered 1 to 14 in the row's order.
enum class Slot {
    Identifier = 1,  // the first non-empty cell of the identifier group
    IdentifierKind,  // that cell's place in the group: "1", "2", ...
    Name,            // the recipient's name, ready for the document
    ClassLetter,     // "A" or "B", after the amount that counts
    TypeCode,        // income-type code of that amount
    NMark,           // "N" for an amount of the third or fourth amount column
    DMark,           // "D" for a three-character code cut to two
    Amount,          // the amount that counts
    TaxRate,         // stored as the sheet holds it, "0" when empty
    Tax,             // the line's second amount
    Extra1,          // four texts of the annex U sheet, carried unchanged
    Extra2,
    Extra3,
    Extra4,
};

constexpr std::size_t kSlotCount = 14;

constexpr std::size_t SlotIndex(Slot slot) { return static_cast<std::size_t>(slot) - 1; }

// What summing an equal line into a row does with a slot.
enum class InMerge {
    Key,     // rows are equal when all of these are equal
    Summed,  // an amount: the line's is added
    Kept,    // the row keeps its own
};

constexpr InMerge MergeRole(Slot slot)
{
    switch (slot) {
    case Slot::Identifier:
    case Slot::Name:
    case Slot::ClassLetter:
    case Slot::TypeCode:
    case Slot::NMark:
    case Slot::DMark: return InMerge::Key;
    case Slot::Amount:
    case Slot::Tax: return InMerge::Summed;
    case Slot::IdentifierKind:
    case Slot::TaxRate:
    case Slot::Extra1:
    case Slot::Extra2:
    case Slot::Extra3:
    case Slot::Extra4: return InMerge::Kept;
    }
    return InMerge::Kept;
}

// The amounts: two decimals, summed by a merge, written with a decimal comma.
constexpr bool IsAmount(Slot slot) { return MergeRole(slot) == InMerge::Summed; }

template <InMerge role>
constexpr auto SlotsOf()
{
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (std::size_t i = 1; i <= kSlotCount; ++i)
            if (MergeRole(static_cast<Slot>(i)) == role)
                ++n;
        return n;
    }();
    std::array<Slot, count> slots{};
    std::size_t at = 0;
    for (std::size_t i = 1; i <= kSlotCount; ++i)
        if (MergeRole(static_cast<Slot>(i)) == role)
            slots[at++] = static_cast<Slot>(i);
    return slots;
}

// The key slots in the order a merge compares them, and the two amounts.
inline constexpr auto kKeySlots = SlotsOf<InMerge::Key>();
inline constexpr auto kAmountSlots = SlotsOf<InMerge::Summed>();

}  // namespace somvara
