#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace somvara::test {

// "A" for column 1, "Z" for 26, "AA" for 27.
std::string ColumnLetters(int column);
// "B12" for row 12, column 2.
std::string CellName(int row, int column);
// The row and column of a name such as "B12"; throws std::invalid_argument for anything else.
std::pair<int, int> ParseCellName(std::string_view name);

}  // namespace somvara::test
