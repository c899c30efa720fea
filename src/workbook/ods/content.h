#pragma once

#include <cstring>
#include <string_view>

#include "workbook/package/zip_package.h"

namespace somvara {

// The part of an OpenDocument package that holds the sheets.
inline constexpr const char* kOdsContentPart = "content.xml";

inline bool IsElement(const char* local, const char* name) { return std::strcmp(local, name) == 0; }

// Finds the tables of the spreadsheet body of content.xml while it is parsed: the body
// element, then each table directly inside it. A table anywhere else (in a text box, in
// a cell) is no sheet.
class OdsSheetFinder {
public:
    // Call for every start tag at `depth` (1 for the root); gives true when the tag
    // starts a sheet, which `name` then holds.
    bool StartsSheet(int depth, const char* local, const char** attributes, std::string_view& name);
    // Call for every end tag at `depth`; true when the spreadsheet body ends.
    bool EndsBody(int depth);
    bool sawBody() const { return bodyDepth_ != 0 || bodyEnded_; }

private:
    int bodyDepth_ = 0;
    bool bodyEnded_ = false;
};

}  // namespace somvara
