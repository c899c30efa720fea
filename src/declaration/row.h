#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "declaration/number_format.h"

namespace somvara {

// One declaration row: 14 text slots numbered 1 to 14.
struct TEilute {
    std::array<std::string, 14> slots;

    std::string& slot(int n) { return slots[static_cast<std::size_t>(n - 1)]; }
    const std::string& slot(int n) const { return slots[static_cast<std::size_t>(n - 1)]; }
    bool operator==(const TEilute&) const = default;
};

// Ordered list of rows. It keeps an index of the key slots (1, 3, 4, 5, 6, 7)
// so that merging a row finds its equal rows without scanning the list.
class TEilutes {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const TEilute& operator[](std::size_t i) const { return rows_[i]; }
    std::vector<TEilute>::const_iterator begin() const { return rows_.begin(); }
    std::vector<TEilute>::const_iterator end() const { return rows_.end(); }

    void push_back(const TEilute& row);
    void clear();

    // Adds the amounts (slots 8 and 10) of `row` into every row equal to it by key.
    bool SumIntoEqualRows(const TEilute& row, NumberFormat format);
    // Index of the first row equal to `row` by key.
    std::optional<std::size_t> FirstEqualRow(const TEilute& row) const;

private:
    std::vector<TEilute> rows_;
    // key hash -> last row added with that hash; earlier ones are chained through next_
    std::unordered_map<std::size_t, std::size_t> firstByHash_;
    std::vector<std::size_t> next_;
};

// The two row lists of a declaration: payment rows (annex L) and annex U rows.
struct RowLists {
    TEilutes EilutesL;
    TEilutes EilutesU;
};

// Sums `row` into every equal row of the list; false (list unchanged) when none is equal.
bool MergeRowL(TEilutes& EilutesL, const TEilute& row, NumberFormat format = ProcessNumberFormat());
bool MergeRowU(TEilutes& EilutesU, const TEilute& row, NumberFormat format = ProcessNumberFormat());

// Appends a copy of slots 1 to 10 (L) or 1 to 14 (U); the other slots stay empty.
void AppendRowL(TEilutes& EilutesL, const TEilute& row);
void AppendRowU(TEilutes& EilutesU, const TEilute& row);

}  // namespace somvara
