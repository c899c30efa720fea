/*
 * Spells a cell's name, with column letters built from the right: 28 gives B, then A, so AB.
 */
#include "workbook/cell_name.h"

namespace somvara {

std::string ColumnName(int column)
{
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

std::string CellName(int row, int column) { return ColumnName(column) + std::to_string(row); }

}  // namespace somvara
