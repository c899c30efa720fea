#pragma once

#include <string>
#include <utility>
#include <vector>

namespace somvara::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Zip bytes holding the parts; `password` encrypts every entry, `stored` leaves them
// uncompressed.
std::string MakeZip(const Parts& parts, const char* password = nullptr, bool stored = false);

// A minimal package with one sheet "GPM312 L" holding `sheetData` (the rows), plus
// optional shared strings and styles; `replace` swaps whole parts by name.
Parts MinimalParts(const std::string& sheetData, const std::string& sharedStrings = {},
                   const std::string& styles = {});
void ReplacePart(Parts& parts, const std::string& name, std::string content);

std::string ReadFile(const std::string& path);
std::string TempPath(const std::string& name);

}  // namespace somvara::test
