#pragma once

#include <string>

#include "workbook/check_report.h"

namespace somvara::desktop {

// "Tikrinant darbaknygę rasta įspėjimų: 3."
std::string WarningsHeadline(const CheckReport& report);

// One line per warning, "GPM312 L!C7: text", and "… ir dar N" for those not kept.
// Notes are left out: they say what was done, not what to look at.
std::string WarningsList(const CheckReport& report);

}  // namespace somvara::desktop
