#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace somvara::testing {

// One sheet line from row 6 on: (column counted from 1, value).
using CellValue = std::variant<std::string, double>;
using SheetLine = std::vector<std::pair<int, CellValue>>;

// A payment line: name (column 2), identifier of kind 1, amount of case 1 with its code.
SheetLine PaymentLine(const std::string& name, const std::string& identifier, double amount, const std::string& code);

// Writes an .xlsx workbook with the sheets "GPM312 L" and "GPM312 U"; false on failure.
bool WriteWorkbook(const std::string& path, const std::vector<SheetLine>& paymentLines,
                   const std::vector<SheetLine>& annexULines = {});

// The same with an error value (#N/A) in the payment sheet at sheet row `row`, column
// `column` (both counted from 1).
bool WriteWorkbookWithErrorCell(const std::string& path, const std::vector<SheetLine>& paymentLines, int row,
                                int column);

}  // namespace somvara::testing
