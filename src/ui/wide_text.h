#pragma once

#include <string>
#include <string_view>

namespace somvara::ui {

// Windows takes and gives text as UTF-16; the rest of the program speaks UTF-8.
// Built on Windows only.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace somvara::ui
