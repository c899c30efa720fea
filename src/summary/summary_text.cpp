/*
 * Turns a finished summary into TAB-separated lines: the header, the codes and years found on the
 * pages, the flags, then the two annexes. Free texts pass through Escaped on the way out, so none
 * of them can split a line or shift a column. Nothing is kept between calls, and the state of the
 * caller's stream isn't checked here.
 */
#include "summary/summary_text.h"

#include <string_view>

namespace somvara {
namespace {

// Doubling the backslash keeps the result reversible: a real TAB becomes \t, while a typed
// backslash followed by t becomes \\t. Bytes of multi-byte UTF-8 characters never match a case, so
// they pass unchanged.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

const char* SourceWord(HeaderSource source)
{
    switch (source) {
    case HeaderSource::Selection: return "window";
    case HeaderSource::Supplement: return "supplement";
    case HeaderSource::Document: return "document";
    }
    // A value without a case above gives an empty field, so the header line keeps its five
    // columns.
    return "";
}

void WriteAnnex(std::ostream& out, const AnnexSummary& annex)
{
    const char letter = annex.letter;
    out << "annex\t" << letter << '\t' << annex.rows << '\t' << annex.pages << '\t' << annex.recipients << '\t'
        << CentsText(annex.payments) << '\t' << CentsText(annex.tax) << '\n';
    // The annex letter is repeated on these lines, so each can be read without the annex line
    // before it.
    for (const AmountTotal& total : annex.classes)
        out << "class\t" << letter << '\t' << Escaped(total.label) << '\t' << total.rows << '\t'
            << CentsText(total.payments) << '\t' << CentsText(total.tax) << '\n';
    for (const AmountGroup& group : annex.groups)
        out << "group\t" << letter << '\t' << Escaped(group.classLetter) << '\t' << Escaped(group.typeCode) << '\t'
            << Escaped(group.nMark) << '\t' << Escaped(group.dMark) << '\t' << group.rows << '\t'
            << CentsText(group.payments) << '\t' << CentsText(group.tax) << '\n';
}

}  // namespace

void WriteSummaryText(std::ostream& out, const DeclarationSummary& summary)
{
    const SummaryHeader& header = summary.header;
    out << "header\t" << Escaped(header.payerCode) << '\t' << Escaped(header.payerName) << '\t' << Escaped(header.year)
        << '\t' << SourceWord(header.source) << '\n';
    for (const std::string& code : header.pagePayerCodes)
        out << "page-code\t" << Escaped(code) << '\n';
    for (const std::string& year : header.pageYears)
        out << "page-year\t" << Escaped(year) << '\n';
    if (header.PayerCodesDiffer())
        out << "flag\tpayer-code-differs\n";
    if (header.YearsDiffer())
        out << "flag\tyear-differs\n";
    WriteAnnex(out, summary.payments);
    WriteAnnex(out, summary.annexU);
}

}  // namespace somvara
