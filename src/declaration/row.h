#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/cents.h"
#include "declaration/key_index.h"
#include "declaration/number_format.h"
#include "declaration/packed_rows.h"
#include "declaration/slot.h"

namespace somvara {

// One declaration row: 14 text slots numbered 1 to 14, named by Slot.
struct TEilute {
    std::array<std::string, kSlotCount> slots;

    std::string& slot(Slot s) { return slots[SlotIndex(s)]; }
    const std::string& slot(Slot s) const { return slots[SlotIndex(s)]; }
    std::string& slot(int n) { return slots[static_cast<std::size_t>(n - 1)]; }
    const std::string& slot(int n) const { return slots[static_cast<std::size_t>(n - 1)]; }
    bool operator==(const TEilute&) const = default;
};

// The two amounts of a row (slots 8 and 10) as whole cents, where they are known; an
// amount given this way needs no text in its slot.
struct RowCents {
    std::array<std::int64_t, kAmountSlots.size()> cents{kNoCents, kNoCents};
};

// The 14 slot texts of a row in a list, viewed in place; an amount held as cents is
// written out into the object itself.
class RowTexts {
public:
    std::string_view operator[](std::size_t i) const
    {
        for (std::size_t k = 0; k < kAmountSlots.size(); ++k)
            if (i == SlotIndex(kAmountSlots[k]) && amounts_[k].length != 0)
                return amounts_[k].view();
        return texts_[i];
    }

private:
    friend class TEilutes;
    PackedRows::Texts texts_{};
    std::array<WrittenCents, kAmountSlots.size()> amounts_{};
};

// Ordered list of rows. The rows are held packed, and read out as copies; an index of
// the key slots finds the first equal row without scanning the list. Amounts summed by
// a merge are held as whole cents and written as text only when a row is read out.
class TEilutes {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TEilute;
        using difference_type = std::ptrdiff_t;
        using reference = const TEilute;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const TEilutes* list, std::size_t at) : list_(list), at_(at) {}
        const TEilute operator*() const { return (*list_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const TEilutes* list_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.size() == 0; }
    // a copy: rows change only through push_back and the merge
    const TEilute operator[](std::size_t i) const;
    // the 14 slot texts of row i without copying them, valid until the list changes
    RowTexts Slots(std::size_t i) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, rows_.size()}; }

    void push_back(const TEilute& row);
    // The amounts that `cents` knows are taken from there, the row's amount texts unread.
    void push_back(const TEilute& row, const RowCents& cents, NumberFormat format);
    void clear();

    // Adds the amounts of `row` into the first row equal to it by key.
    bool SumIntoFirstEqualRow(const TEilute& row, NumberFormat format);
    bool SumIntoFirstEqualRow(const TEilute& row, const RowCents& cents, NumberFormat format);
    // Index of the first row equal to `row` by key.
    std::optional<std::size_t> FirstEqualRow(const TEilute& row) const;

    // The first row equal to `row` by key, looked up once for a line that is then summed
    // into it or appended; valid until the list changes.
    struct KeyPlace {
        std::uint64_t hash = 0;
        std::optional<std::size_t> equal;
    };
    KeyPlace FindKey(const TEilute& row) const;
    // Adds the amounts of `row` into the row `place` found equal to it.
    void SumInto(const KeyPlace& place, const TEilute& row, const RowCents& cents, NumberFormat format);
    // Appends `row`, which `place` found no row equal to, as push_back does.
    void AppendNew(const KeyPlace& place, const TEilute& row, const RowCents& cents, NumberFormat format);

private:
    void Add(const TEilute& row, const RowCents& cents, const KeyPlace* known = nullptr);
    // cents are written with one separator; another one writes the ones held out first
    void UseSeparator(char separator);
    std::string AmountText(std::size_t row, std::size_t k) const;

    PackedRows rows_;
    KeyIndex index_;
    // per row, the amounts held as cents; kNoCents where the slot's text holds the amount
    std::vector<RowCents> cents_;
    char separator_ = ',';
    bool anyCents_ = false;
};

// The two row lists of a declaration: payment rows (annex L) and annex U rows.
struct RowLists {
    TEilutes EilutesL;
    TEilutes EilutesU;
};

// Sums `row` into the first equal row of the list; false (list unchanged) when none is equal.
bool MergeRowL(TEilutes& EilutesL, const TEilute& row, NumberFormat format);
bool MergeRowU(TEilutes& EilutesU, const TEilute& row, NumberFormat format);
// The same with the row's amounts given as cents where `cents` knows them.
bool MergeRowL(TEilutes& EilutesL, const TEilute& row, const RowCents& cents, NumberFormat format);
bool MergeRowU(TEilutes& EilutesU, const TEilute& row, const RowCents& cents, NumberFormat format);

// Appends a copy of the slots its annex has; the other slots stay empty.
void AppendRowL(TEilutes& EilutesL, const TEilute& row);
void AppendRowU(TEilutes& EilutesU, const TEilute& row);
void AppendRowL(TEilutes& EilutesL, const TEilute& row, const RowCents& cents, NumberFormat format);
void AppendRowU(TEilutes& EilutesU, const TEilute& row, const RowCents& cents, NumberFormat format);

}  // namespace somvara
