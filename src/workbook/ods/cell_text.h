#pragma once

#include <string>
#include <string_view>

#include "declaration/number_format.h"
#include "workbook/ods/sheet.h"

namespace somvara {

// The text a cell shows through its value, from the value as content.xml stores it:
// the same rules as for the other workbook formats. False when the stored value does
// not fit its kind; `text` then names the kind. Error values are not shown here.
bool OdsValueText(OdsCellKind kind, std::string_view raw, NumberFormat format, std::string& text);

}  // namespace somvara
