#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace somvara {

// Empties the texts of a line from `from` on, once reading it failed there: nothing
// read for an earlier line stays behind.
void ClearTextsFrom(std::span<std::string> texts, std::size_t from);

}  // namespace somvara
