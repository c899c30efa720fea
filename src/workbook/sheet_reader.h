#pragma once

#include <functional>

#include "declaration/row.h"
#include "workbook/excel_app.h"

namespace somvara {

// Called on the caller's thread once per sheet line, before the line is used, with the
// line number (1 for row 6): the window shows "Patikriname įrašus: N". The workbook itself
// is read ahead on a helper thread meanwhile, so the callback must not use the ExcelApp.
using LineProgress = std::function<void(int lineNumber)>;

// Read sheet "GPM312 L" (number 1) / "GPM312 U" (number 2) from row 6 until ten
// nameless lines in a row, summing each named line into the list or appending it.
// Errors of the workbook (SheetNotFound included) leave as exceptions.
void ReadSheetL(ExcelApp& excel, int& sheetNumber, TEilutes& EilutesL, NumberFormat format,
                const LineProgress& progress = {});
void ReadSheetU(ExcelApp& excel, int& sheetNumber, TEilutes& EilutesU, NumberFormat format,
                const LineProgress& progress = {});

}  // namespace somvara
