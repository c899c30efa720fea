/*
 * Writes a summary as one HTML page with its styles and bar charts inline. WriteSummaryPage sends
 * the header, both annexes, the findings and the inputs, in that order, through a Page, which
 * passes them straight to the stream. Text from the declaration must go through Text, Cell or
 * EscapeForPage, as operator<< writes its argument as markup. The sums come ready from the
 * summary; only row numbers and chart sizes are worked out here.
 */
#include "summary/summary_page.h"

#include <algorithm>

#include "declaration/path_text.h"
#include "ffdata/atomic_file.h"

namespace somvara {
namespace {

// printed on A4 in black and white: borders and weights, not colours, tell the parts apart
constexpr const char* kStyle = R"(
@page { size: A4; margin: 15mm 12mm 15mm 12mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #000; background: #fff; margin: 0 auto; max-width: 190mm; }
h1 { font-size: 15pt; margin: 0 0 4mm; }
h2 { font-size: 12pt; margin: 6mm 0 2mm; border-bottom: 1.5pt solid #000; break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10.5pt; margin: 4mm 0 2mm; break-after: avoid; page-break-after: avoid; }
table { border-collapse: collapse; width: 100%; margin: 0 0 3mm; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th, td { border: 0.5pt solid #000; padding: 1mm 1.5mm; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
thead th { background: #e6e6e6; font-weight: bold; }
td.n { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
tr.class-total td, tr.class-total th { font-weight: bold; border-top: 1pt solid #000; }
tr.annex-total td, tr.annex-total th { font-weight: bold; border-top: 2pt double #000; }
table.header th { width: 45mm; background: #f2f2f2; }
p.flag, tr.flag td { font-weight: bold; }
p.flag::before { content: "\26A0  "; }
p.counts { margin: 0 0 2mm; }
svg { display: block; margin: 0 0 3mm; break-inside: avoid; page-break-inside: avoid; }
svg text { font-family: inherit; font-size: 9px; }
table.rows { font-size: 8.5pt; }
)";

std::string HeaderSourceText(HeaderSource source)
{
    switch (source) {
    case HeaderSource::Selection: return "pasirinktas lange arba komandinėje eilutėje";
    case HeaderSource::Supplement: return "papildytos deklaracijos antraštė";
    case HeaderSource::Document: return "deklaracijos antraštės lapas";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new enumerator is left out.
    return {};
}

// Keeps the order given: {"15", "20"} becomes "15, 20". The separator depends on what is joined so
// far, so empty texts at the front leave no trace.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// an amount text as the page shows it: grouped when it is a number of cents
std::string ShownAmount(std::string_view text)
{
    // Both branches give finished markup: a grouped amount holds nothing HTML treats specially,
    // and other text is escaped here. Write the result with operator<<, as Cell would escape it
    // twice.
    const std::optional<Cents> cents = ParseCents(text);
    return cents ? GroupedCentsText(*cents) : EscapeForPage(text);
}

// A thin layer over the output stream that keeps markup and text apart. Each method returns the
// page, so calls chain; the stream is held by reference and must outlive the page.
class Page {
public:
    explicit Page(std::ostream& out) : out_(out) {}

    // Numbers and single chars do not convert to string_view, so callers make strings of them
    // first.
    Page& operator<<(std::string_view raw)
    {
        out_ << raw;
        return *this;
    }
    Page& Text(std::string_view text)
    {
        out_ << EscapeForPage(text);
        return *this;
    }
    Page& Cell(std::string_view text)
    {
        out_ << "<td>" << EscapeForPage(text) << "</td>";
        return *this;
    }
    Page& Number(std::size_t n)
    {
        out_ << "<td class=\"n\">" << n << "</td>";
        return *this;
    }
    Page& Amount(Cents cents)
    {
        out_ << "<td class=\"n\">" << GroupedCentsText(cents) << "</td>";
        return *this;
    }
    // The names go out unescaped, so they must already be valid markup, as the literals passed
    // here are.
    Page& HeaderRow(std::initializer_list<std::string_view> names)
    {
        out_ << "<thead><tr>";
        for (const std::string_view name : names)
            out_ << "<th scope=\"col\">" << name << "</th>";
        out_ << "</tr></thead>\n";
        return *this;
    }

private:
    std::ostream& out_;
};

void WriteHeader(Page& page, const SummaryHeader& header)
{
    page << "<section id=\"antraste\">\n<h2>Antraštė</h2>\n<table class=\"header\"><tbody>\n";
    page << "<tr><th scope=\"row\">Mokėtojo kodas</th>";
    page.Cell(header.payerCode) << "</tr>\n";
    page << "<tr><th scope=\"row\">Mokėtojo pavadinimas</th>";
    page.Cell(header.payerName) << "</tr>\n";
    page << "<tr><th scope=\"row\">Mokestinis laikotarpis</th>";
    page.Cell(header.year) << "</tr>\n";
    page << "<tr><th scope=\"row\">Antraštės šaltinis</th>";
    page.Cell(HeaderSourceText(header.source)) << "</tr>\n";
    // SummarizeRows fills both lists from the same pages, so an empty code list means there are no
    // years either, and both rows are left out.
    if (!header.pagePayerCodes.empty()) {
        page << "<tr" << (header.PayerCodesDiffer() ? " class=\"flag\"" : "")
             << "><th scope=\"row\">Priedų lapų mokėtojo kodas</th>";
        page.Cell(Joined(header.pagePayerCodes)) << "</tr>\n";
        page << "<tr" << (header.YearsDiffer() ? " class=\"flag\"" : "")
             << "><th scope=\"row\">Priedų lapų laikotarpis</th>";
        page.Cell(Joined(header.pageYears)) << "</tr>\n";
    }
    page << "</tbody></table>\n";
    if (header.PayerCodesDiffer())
        page << "<p class=\"flag\">Priedų lapuose nurodytas kitas mokėtojo kodas nei antraštėje.</p>\n";
    if (header.YearsDiffer())
        page << "<p class=\"flag\">Priedų lapuose nurodytas kitas laikotarpis nei antraštėje.</p>\n";
    page << "</section>\n";
}

// horizontal bars of the payments by income type code, each labelled with the code and the sum
void WriteChart(Page& page, const AnnexSummary& annex)
{
    constexpr int kBar = 16, kGap = 6, kLabel = 60, kWidth = 640, kSumRoom = 150;
    // Each code takes a bar and a gap, with one more gap on top: 3 codes give 3 * 22 + 6 = 72.
    const int height = static_cast<int>(annex.typeCodes.size()) * (kBar + kGap) + kGap;
    // Starting from 1 keeps the share from dividing by zero when no sum is positive.
    Cents largest = 1;
    for (const AmountTotal& code : annex.typeCodes)
        largest = std::max(largest, code.payments);
    page << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" << std::to_string(kWidth)
         << "\" height=\"" << std::to_string(height) << "\" viewBox=\"0 0 " << std::to_string(kWidth) << " "
         << std::to_string(height) << "\"><title>Išmokos pagal pajamų rūšies kodą, priedas GPM312";
    page << std::string(1, annex.letter) << "</title>\n";
    int y = kGap;
    for (const AmountTotal& code : annex.typeCodes) {
        // A negative sum is drawn as zero, since a rect cannot have a negative width; its label
        // still shows the true sum.
        const Cents shown = std::max<Cents>(code.payments, 0);
        const double share = static_cast<double>(shown) / static_cast<double>(largest);
        // The longest bar gets 640 - 60 - 150 = 430, which leaves room for its sum on the right.
        // With a largest sum of 200000 cents, 50000 gives 0.25 * 430 = 107.5, cut to 107. The
        // lower bound of 1 keeps the smallest bars visible.
        const int length = std::max(1, static_cast<int>(share * (kWidth - kLabel - kSumRoom)));
        // In SVG the y of a text is its baseline: a bar from 6 to 22 has its text at 18.
        page << "<text x=\"0\" y=\"" << std::to_string(y + kBar - 4) << "\">";
        page.Text(code.label.empty() ? "(be kodo)" : code.label) << "</text>";
        page << "<rect x=\"" << std::to_string(kLabel) << "\" y=\"" << std::to_string(y) << "\" width=\""
             << std::to_string(length) << "\" height=\"" << std::to_string(kBar)
             << "\" fill=\"#7f7f7f\" stroke=\"#000\" stroke-width=\"0.5\"/>";
        page << "<text x=\"" << std::to_string(kLabel + length + 4) << "\" y=\"" << std::to_string(y + kBar - 4)
             << "\">" << GroupedCentsText(code.payments) << "</text>\n";
        y += kBar + kGap;
    }
    page << "</svg>\n";
}

// Goes from the counts to the grouped sums, the chart and the single rows. The group, class and
// annex sums were each added up from the rows in SummarizeAnnex, so no total here is derived from
// the lines printed above it.
void WriteAnnex(Page& page, const AnnexSummary& annex)
{
    const std::string letter(1, annex.letter);
    page << "<section class=\"annex\" id=\"priedas-" << letter << "\">\n<h2>Priedas GPM312" << letter << "</h2>\n";
    page << "<p class=\"counts\">Eilučių: <b>" << std::to_string(annex.rows) << "</b> · Lapų: <b>"
         << std::to_string(annex.pages) << "</b> · Gavėjų: <b>" << std::to_string(annex.recipients) << "</b>";
    if (annex.rowsWithoutIdentifier > 0)
        page << " · Eilučių be gavėjo identifikatoriaus: <b>" << std::to_string(annex.rowsWithoutIdentifier) << "</b>";
    page << "</p>\n";
    if (annex.unreadableAmounts > 0)
        page << "<p class=\"flag\">Sumos, kurios nėra skaičiai, į sumas neįtrauktos: "
             << std::to_string(annex.unreadableAmounts) << ".</p>\n";
    // An annex without rows ends here with its section closed, so the tables and the chart can
    // count on at least one row.
    if (annex.rows == 0) {
        page << "<p>Šiame priede eilučių nėra.</p>\n</section>\n";
        return;
    }
    page << "<table class=\"groups\">\n";
    page.HeaderRow(
        {"Klasė", "Pajamų rūšies kodas", "N", "D", "Eilučių", "Išmokų suma", "Išskaičiuotas GPM", "Tarifai"});
    page << "<tbody>\n";
    for (const AmountTotal& total : annex.classes) {
        // The shown class letter ties a group to its class total; within a class the groups keep
        // their order by code, N and D.
        for (const AmountGroup& group : annex.groups) {
            if (group.classLetter != total.label)
                continue;
            page << "<tr>";
            page.Cell(group.classLetter).Cell(group.typeCode).Cell(group.nMark).Cell(group.dMark).Number(group.rows);
            page.Amount(group.payments).Amount(group.tax).Cell(Joined(group.taxRates)) << "</tr>\n";
        }
        // The heading spans the 4 key columns; with rows, payments, tax and the empty rate cell
        // that fills the 8 columns of the table.
        page << "<tr class=\"class-total\"><th scope=\"row\" colspan=\"4\">Iš viso klasė ";
        page.Text(total.label) << "</th>";
        page.Number(total.rows).Amount(total.payments).Amount(total.tax) << "<td></td></tr>\n";
    }
    page << "<tr class=\"annex-total\"><th scope=\"row\" colspan=\"4\">Iš viso priede GPM312" << letter << "</th>";
    page.Number(annex.rows).Amount(annex.payments).Amount(annex.tax) << "<td></td></tr>\n";
    page << "</tbody></table>\n";

    page << "<h3>Išmokos pagal pajamų rūšies kodą</h3>\n";
    WriteChart(page, annex);

    page << "<h3>Eilutės</h3>\n<table class=\"rows\">\n";
    page.HeaderRow({"Nr.", "Identifikatorius", "Gavėjas", "Klasė", "Kodas", "N", "D", "Išmoka", "Tarifas", "GPM"});
    page << "<tbody>\n";
    // The numbers run from 1 through the whole annex and do not restart at a new declaration page.
    std::size_t number = 0;
    for (const SummaryRow& row : annex.listing) {
        page << "<tr>";
        page.Number(++number).Cell(row.identifier).Cell(row.name).Cell(row.classLetter).Cell(row.typeCode);
        page.Cell(row.nMark).Cell(row.dMark);
        page << "<td class=\"n\">" << ShownAmount(row.payment) << "</td>";
        page.Cell(row.taxRate);
        page << "<td class=\"n\">" << ShownAmount(row.tax) << "</td></tr>\n";
    }
    page << "</tbody></table>\n</section>\n";
}

void WriteFindings(Page& page, const DeclarationSummary& summary)
{
    page << "<section id=\"radiniai\">\n<h2>Eilučių patikra</h2>\n";
    const bool anyWarning = std::any_of(summary.findings.begin(), summary.findings.end(),
                                        [](const Finding& f) { return f.kind == FindingKind::Warning; });
    // Omitted warnings count too, or the page would deny warnings that the list merely leaves out.
    // Notes alone do not stop the sentence.
    if (!anyWarning && summary.omittedWarnings == 0)
        page << "<p>Įspėjimų nėra.</p>\n";
    if (!summary.findings.empty()) {
        page << "<table class=\"findings\">\n";
        page.HeaderRow({"Rūšis", "Langelis", "Tekstas"});
        page << "<tbody>\n";
        for (const Finding& finding : summary.findings) {
            page << "<tr>";
            page.Cell(finding.kind == FindingKind::Warning ? "Įspėjimas" : "Pastaba");
            // A finding with a cell shows as "Sheet!B7", one without as the sheet name alone.
            page.Cell(finding.cell.empty() ? finding.sheet : finding.sheet + "!" + finding.cell).Cell(finding.text);
            page << "</tr>\n";
        }
        page << "</tbody></table>\n";
    }
    if (summary.omittedWarnings > 0 || summary.omittedNotes > 0)
        page << "<p>Nerodoma dar įspėjimų: " << std::to_string(summary.omittedWarnings)
             << ", pastabų: " << std::to_string(summary.omittedNotes) << ".</p>\n";
    page << "</section>\n";
}

void WriteInputs(Page& page, const SummaryInputs& inputs)
{
    page << "<section id=\"duomenys\">\n<h2>Iš ko sudaryta</h2>\n<table class=\"header\"><tbody>\n";
    const std::pair<const char*, const std::string*> rows[] = {
        {"Deklaracija", &inputs.declaration},          {"Darbaknygė", &inputs.workbook},
        {"Papildyta deklaracija", &inputs.supplement}, {"Santrauka sudaryta", &inputs.written},
        {"Somvaros versija", &inputs.version},
    };
    for (const auto& [name, value] : rows) {
        // SummarizeRows leaves the three paths empty, so a path shows only once it has been filled
        // in.
        if (value->empty())
            continue;
        page << "<tr><th scope=\"row\">" << name << "</th>";
        page.Cell(*value) << "</tr>\n";
    }
    page << "</tbody></table>\n</section>\n";
}

}  // namespace

// Works byte by byte, which suits UTF-8: the bytes of multi-byte characters are 0x80 or above and
// match no case. Both quote marks are escaped, so the result also fits inside attribute values.
// Apply it once only: a second pass turns "&amp;" into "&amp;amp;".
std::string EscapeForPage(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// Gives plain text, not markup: ShownText has already turned "A &amp; B" into "A & B", so it must
// be escaped on output.
std::string SummaryTitle(const DeclarationSummary& summary)
{
    return "GPM312 deklaracijos santrauka – " + summary.header.payerName + " – " + summary.header.year;
}

void WriteSummaryPage(std::ostream& out, const DeclarationSummary& summary)
{
    Page page(out);
    page << "<!DOCTYPE html>\n<html lang=\"lt\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    // The styles go out raw, as browsers decode no references inside a style element and escaped
    // quotes would break the rules.
    page.Text(SummaryTitle(summary)) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>";
    page.Text(SummaryTitle(summary)) << "</h1>\n";
    WriteHeader(page, summary.header);
    WriteAnnex(page, summary.payments);
    WriteAnnex(page, summary.annexU);
    WriteFindings(page, summary);
    WriteInputs(page, summary.inputs);
    page << "</body>\n</html>\n";
}

void WriteSummaryPageFile(const std::filesystem::path& target, const DeclarationSummary& summary)
{
    WriteFileAtomically(target, [&summary](std::ostream& out) { WriteSummaryPage(out, summary); });
}

// Only the last extension is dropped: "dir/a.b.ffdata" gives "dir/a.b santrauka.html". A bare file
// name has an empty parent path, so the result is relative too.
std::filesystem::path SummaryPageBeside(const std::filesystem::path& declaration)
{
    return declaration.parent_path() / PathFromUtf8(Utf8Path(declaration.stem()) + " santrauka.html");
}

}  // namespace somvara
