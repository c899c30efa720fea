#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace somvara {

// An amount in whole cents: sums of amount texts stay exact.
using Cents = std::int64_t;

// The cents an amount text holds: an optional sign, digits with "," or "." before the
// decimals, and the exponent form "1,2345678901234E14" the writer uses for large amounts.
// None when the text is no number, holds a fraction of a cent or does not fit.
std::optional<Cents> ParseCents(std::string_view text);

// a + b; false (the sum unchanged) when it does not fit.
bool AddCents(Cents& sum, Cents amount);

// "-1234,50": as a declaration writes an amount, a decimal comma and two decimals.
std::string CentsText(Cents cents);

// "-1 234,50" with a space between groups of three digits, for reading: a thin space
// (U+2009) unless told another, e.g. a no-break space for fonts that lack the thin one.
std::string GroupedCentsText(Cents cents, std::string_view groupSeparator = "\u2009");

}  // namespace somvara
