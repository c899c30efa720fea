#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "declaration/number_format.h"

namespace somvara {

// The number written in the text, or 0 when the text is not a number.
double ParseAmount(std::string_view text, NumberFormat format);

// The same, but no value when the text is not a number.
std::optional<double> TryParseAmount(std::string_view text, NumberFormat format);

// Rounds to `digits` decimals, rounding up once the rest reaches 0.49 of a unit.
double MyRoundTo(double value, int digits);

// Two decimals, no grouping, the format's separator; at most 14 significant digits,
// rounded half away from zero. From 1e14 on the exponent form "1,2345678901234E14".
// A zero (or a value that rounds to zero) has no minus. Throws Error for inf or NaN.
std::string FormatAmount(double value, NumberFormat format);

// The amount FormatAmount writes for `value`, as whole cents (signed; a negative zero is
// 0), for |value| up to kMaxExactCents / 100; kNoCents beyond that.
std::int64_t CentsOfAmount(double value);

// Amount of a spreadsheet cell: MyRoundTo(ParseAmount(text), 2).
double CellAmount(std::string_view cellText, NumberFormat format);

// Amount held in a row slot when rows are summed: the format's separator, and
// also "," since declaration documents always carry a decimal comma.
double ParseSlotAmount(std::string_view text, NumberFormat format);

}  // namespace somvara
