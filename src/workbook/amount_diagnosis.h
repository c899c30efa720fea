#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "declaration/number_format.h"

namespace somvara {

// Why an amount text is not a number under the format, and what it probably meant.
struct AmountDiagnosis {
    std::string reasons;          // Lithuanian, "" when nothing usual explains it
    std::optional<double> meant;  // the value once the usual slips are undone
};

// For a text that ParseAmount reads as 0 because it is not a number: digit grouping,
// the other decimal separator, a currency sign, a percent sign.
AmountDiagnosis DiagnoseAmountText(std::string_view text, NumberFormat format);

}  // namespace somvara
