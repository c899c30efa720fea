#pragma once

#include <string>

namespace somvara {

// The largest sheet an .xlsx or .ods workbook may hold.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// "A" for 1, "XFD" for 16384.
std::string ColumnName(int column);

// The cell's name in a sheet: "H57" for row 57, column 8.
std::string CellName(int row, int column);

}  // namespace somvara
