#pragma once

#include <functional>

#include "declaration/row.h"
#include "workbook/check_report.h"
#include "workbook/opened_workbook.h"

namespace somvara {

// Called on the caller's thread once per sheet line, before the line is used, with the
// line number (1 for row 6): the window shows "Patikriname įrašus: N". The workbook itself
// is read ahead on a helper thread meanwhile, so the callback must not use the OpenedWorkbook.
using LineProgress = std::function<void(int lineNumber)>;

// Read sheet "GPM312 L" (number 1) / "GPM312 U" (number 2) from row 6 until ten
// nameless lines in a row, summing each named line into the list or appending it.
// Errors of the workbook (SheetNotFound included) leave as exceptions.
// With `check` the lines are also checked as they are read, and the sheet is looked at
// below its end for names that the read did not reach; the rows stay the same.
void ReadSheetL(OpenedWorkbook& workbook, TEilutes& EilutesL, NumberFormat format, const LineProgress& progress = {},
                CheckReport* check = nullptr);
void ReadSheetU(OpenedWorkbook& workbook, TEilutes& EilutesU, NumberFormat format, const LineProgress& progress = {},
                CheckReport* check = nullptr);

// How many rows below the end of a sheet the check looks for names.
constexpr int kRowsCheckedBelowTheEnd = 1000;

}  // namespace somvara
