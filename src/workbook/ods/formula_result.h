#pragma once

#include <string_view>

namespace somvara {

// Whether a cell formula ("of:=[.A1]>5") gives a truth value by its form alone: a
// comparison outside any parentheses, or a call of TRUE, FALSE, AND, OR, NOT or XOR as
// the whole formula. The application stores such a result as the number 1 or 0 when a
// workbook of another format had it, and shows it as TRUE or FALSE.
bool FormulaGivesTruthValue(std::string_view formula);

}  // namespace somvara
