#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace somvara {

// Removes every character with a code of 32 or less from both ends.
std::string_view Trim(std::string_view text);

// Changes only the ASCII letters a to z; Lithuanian letters keep their case.
std::string UpperAscii(std::string_view text);

// The one escaping of texts put into a declaration document:
// "&" first, then the double quotation mark, then "<" and ">".
std::string EscapeForDocument(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace somvara
