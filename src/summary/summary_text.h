#pragma once

#include <ostream>

#include "summary/declaration_summary.h"

namespace somvara {

// The header and the per-annex totals as lines of TAB-separated fields, for scripts:
//   header  CODE NAME YEAR SOURCE          SOURCE: window, supplement or document
//   page-code CODE                         each payer code the annex pages carry
//   page-year YEAR                         each year the annex pages carry
//   flag    payer-code-differs | year-differs
//   annex   L|U ROWS PAGES RECIPIENTS PAYMENTS TAX
//   class   L|U LETTER ROWS PAYMENTS TAX
//   group   L|U LETTER CODE N D ROWS PAYMENTS TAX
// Amounts as the declaration writes them ("1234,50"); a backslash, TAB, CR or LF in a text
// is written \\, \t, \r, \n.
void WriteSummaryText(std::ostream& out, const DeclarationSummary& summary);

}  // namespace somvara
