#pragma once

#include <QString>

#include "workbook/check_report.h"

namespace somvara {

// "Tikrinant darbaknygę rasta įspėjimų: 3."
QString WarningsHeadline(const CheckReport& report);

// One line per warning, "GPM312 L!C7: text", and "… ir dar N" for those not kept.
// Notes are left out: they say what was done, not what to look at.
QString WarningsList(const CheckReport& report);

}  // namespace somvara
