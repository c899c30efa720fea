#pragma once

#include <string>
#include <string_view>

#include "declaration/number_format.h"

namespace somvara {

// The number written in the text, or 0 when the text is not a number.
double ParseAmount(std::string_view text, NumberFormat format = ProcessNumberFormat());

// Rounds to `digits` decimals, rounding up once the rest reaches 0.49 of a unit.
double MyRoundTo(double value, int digits);

// Two decimals, no grouping, the format's separator; exponent form from 1e14 on.
std::string FormatAmount(double value, NumberFormat format = ProcessNumberFormat());

// Amount of a spreadsheet cell: MyRoundTo(ParseAmount(text), 2).
double CellAmount(std::string_view cellText, NumberFormat format = ProcessNumberFormat());

// Amount held in a row slot when rows are summed: the format's separator, and
// also "," since declaration documents always carry a decimal comma.
double ParseSlotAmount(std::string_view text, NumberFormat format = ProcessNumberFormat());

}  // namespace somvara
