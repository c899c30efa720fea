#pragma once

#include "declaration/row.h"
#include "workbook/sheet_reader.h"

namespace somvara {

// Reads both sheets of `workbook` into the lists, payment sheet first.
// With `emptyListsFirst` each list is emptied just before its sheet is read (a new
// declaration); without it the lines are summed into the rows already there (supplementing).
// A workbook without one of the sheets gives no rows for it. Any other error part-way
// (an error cell, a corrupt part) leaves as an exception: a declaration missing lines
// must never be written as if complete.
// With `check` the lines of both sheets are checked as they are read (payment sheet first).
void ReadWorkbookSheets(OpenedWorkbook& workbook, RowLists& lists, bool emptyListsFirst, NumberFormat format,
                        const LineProgress& progress = {}, CheckReport* check = nullptr);

}  // namespace somvara
