#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "declaration/row.h"
#include "ffdata/header.h"

namespace somvara {

// Reads a declaration document back by its field markers: appends its named rows
// to the lists and overwrites the header values whose fields it holds.
// Throws Error (naming the file and the reason) when the file cannot be read or is
// not a UTF-8 document whose root is FFData; the lists and the header are then unchanged.
void ImportFFData(const std::filesystem::path& file, RowLists& lists, DocumentHeader& header);

// The same on a document already in memory; `file` only names it in errors.
void ImportFFDataText(std::string_view text, RowLists& lists, DocumentHeader& header, const std::string& file = {});

}  // namespace somvara
