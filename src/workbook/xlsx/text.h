#pragma once

#include <string>

namespace somvara {

// Replaces the package's escapes of characters XML cannot carry ("_x000D_" is a
// carriage return, "_x005F_" an underscore) from `from` on, in place.
void DecodeEscapedCharacters(std::string& text, std::size_t from = 0);

}  // namespace somvara
