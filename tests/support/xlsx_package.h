#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace somvara::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Zip bytes holding the parts; `password` encrypts every entry, `stored` leaves them
// uncompressed.
std::string MakeZip(const Parts& parts, const char* password = nullptr, bool stored = false);

// A minimal package with one sheet "GPM312 L" holding `sheetData` (the rows), plus
// optional shared strings and styles.
Parts MinimalParts(const std::string& sheetData, const std::string& sharedStrings = {}, const std::string& styles = {});
// Swaps a whole part by name, or adds it.
void ReplacePart(Parts& parts, const std::string& name, std::string content);

// Rewrites one part of the package file at `path`, replacing the first `from` in it by
// `to`; false when the file, the part or the text is not there or cannot be written.
bool PatchPart(const std::string& path, const std::string& part, std::string_view from, std::string_view to);

}  // namespace somvara::test
