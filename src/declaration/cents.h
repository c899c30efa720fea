#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "declaration/number_format.h"

namespace somvara {

// Amounts held as whole cents while rows are summed. Within ±kMaxExactCents a sum of
// two such amounts taken as doubles lies so close to the whole cents that the amount
// text written for it is the text of the exact integer sum; beyond that, and for texts
// that are not plain amounts, the texts themselves are summed.
inline constexpr std::int64_t kMaxExactCents = 10'000'000'000'000;  // 1e11 units, below 2^37
inline constexpr std::int64_t kNoCents = INT64_MIN;

// The cents of a slot text read as a merge reads it (the format's separator, else ","),
// when it is a plain amount: spaces, a sign, digits with at most two decimals, spaces.
// The empty text is 0. kNoCents for anything else, or beyond ±kMaxExactCents.
std::int64_t CentsOfSlotText(std::string_view text, NumberFormat format);

// The amount text of `cents`: "-" when negative, the whole units, the separator and
// two decimals; the text FormatAmount writes for that amount.
struct WrittenCents {
    std::array<char, 24> chars{};
    std::size_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
};
WrittenCents FormatCents(std::int64_t cents, char separator);

}  // namespace somvara
