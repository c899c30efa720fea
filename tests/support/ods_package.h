#pragma once

#include <string>

#include "support/xlsx_package.h"

namespace somvara::test {

// The parts of an .ods whose spreadsheet body holds `tables` (table:table elements):
// mimetype, content.xml with the usual prefixes declared, and a manifest.
Parts OdsParts(const std::string& tables);

// Zip bytes of OdsParts(tables).
std::string MakeOds(const std::string& tables);

// <table:table table:name="NAME">ROWS</table:table>
std::string OdsTable(const std::string& name, const std::string& rows);

}  // namespace somvara::test
