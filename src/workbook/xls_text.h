#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace somvara {

// Appends one character (a UTF-16 code unit sequence already joined) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Whether two sheet names are equal ignoring letter case, as the spreadsheet
// application compares them: Latin (Lithuanian letters included), Greek and Cyrillic.
bool SameSheetName(std::string_view a, std::string_view b);

}  // namespace somvara
