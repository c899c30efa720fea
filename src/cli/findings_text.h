#pragma once

#include <cstddef>
#include <ostream>

#include "workbook/check_report.h"

namespace somvara {

// Every finding, warnings first, then the totals.
void PrintCheck(const CheckReport& report, std::ostream& out);

// For generate: how many warnings and the first `shown` of them, "… ir dar N" for the rest.
void PrintWarningSummary(const CheckReport& report, std::ostream& out, std::size_t shown);

}  // namespace somvara
