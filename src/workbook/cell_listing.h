#pragma once

#include <functional>
#include <optional>
#include <string>

#include "workbook/workbook.h"

namespace somvara {

// One cell with a text, as the sheet readers would get it.
struct ListedCell {
    std::string sheet;  // as the workbook spells it
    int row = 0;
    int column = 0;
    std::string text;  // an error value's own text (#DIV/0!) when errorValue
    bool errorValue = false;
};

// The cell's A1 reference: "B6", "AA10".
std::string CellReference(const ListedCell& cell);

// Gives every cell with a non-empty text, sheets in workbook order (only the sheet
// matching `onlySheet` when given, its name matched as the readers match it), rows
// then columns. Throws SheetNotFound for an unmatched sheet and Error for damage.
void ListCells(Workbook& workbook, const std::optional<std::string>& onlySheet,
               const std::function<void(const ListedCell&)>& onCell);

}  // namespace somvara
