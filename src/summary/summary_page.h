#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "summary/declaration_summary.h"

namespace somvara {

// "GPM312 deklaracijos santrauka – NAME – YEAR"
std::string SummaryTitle(const DeclarationSummary& summary);

// The summary as one self-contained HTML page: UTF-8, inline style and chart, no script,
// printable on A4. Every text of a workbook or a document is escaped.
void WriteSummaryPage(std::ostream& out, const DeclarationSummary& summary);

// The same into a file, which appears whole or not at all. Throws WriteError naming it.
void WriteSummaryPageFile(const std::filesystem::path& target, const DeclarationSummary& summary);

// The page's name beside a declaration: "GPM312.ffdata" gives "GPM312 santrauka.html".
std::filesystem::path SummaryPageBeside(const std::filesystem::path& declaration);

// "&", "<", ">", the quotation marks: a text shown as it is in a page.
std::string EscapeForPage(std::string_view text);

}  // namespace somvara
