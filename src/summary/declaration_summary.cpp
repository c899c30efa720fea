/*
 * Turns the rows and header values of a declaration into the totals, groups and listing a summary
 * shows. The entry points for written rows, a text and a file all end in SummarizeRows, which runs
 * SummarizeAnnex once for annex L and once for annex U. SummarizeAnnex makes one pass over the
 * rows, collects into maps keyed by the raw document texts, and undoes the escapes of those keys
 * only when the results are copied out. A sum that overflows ends the whole summary with an Error.
 */
#include "summary/declaration_summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "declaration/annex.h"
#include "declaration/error.h"
#include "ffdata/reader.h"
#include "summary/page_fields.h"
#include "summary/shown_text.h"

namespace somvara {
namespace {

// The linear search keeps first-seen order, which a set would lose; {"15", "20"} given "15" stays
// as it is.
void AddDistinct(std::vector<std::string>& list, const std::string& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// adds an amount text into a sum; false when it is no number of cents
bool AddAmount(Cents& sum, std::string_view text)
{
    const std::optional<Cents> cents = ParseCents(text);
    if (!cents)
        return false;
    // Unlike an unreadable text, an overflow is not counted and skipped: the summary is abandoned
    // rather than shown with a total that lacks an amount.
    if (!AddCents(sum, *cents))
        throw Error("sumos per didelės", {}, "the sums overflow at " + std::string(text));
    return true;
}

// Counts one row in `total` and adds its two amounts to sums passed apart, so the sums may belong
// to another struct. The row counts even when an amount is unreadable, and a row with both
// unreadable raises `unreadable` by two.
void AddInto(AmountTotal& total, Cents& payments, Cents& tax, std::string_view payment, std::string_view rowTax,
             std::size_t& unreadable)
{
    ++total.rows;
    if (!AddAmount(payments, payment))
        ++unreadable;
    if (!AddAmount(tax, rowTax))
        ++unreadable;
}

// the amount as the document carries it: a decimal comma
std::string WrittenAmount(std::string_view text)
{
    std::string written(text);
    std::replace(written.begin(), written.end(), '.', ',');
    return written;
}

AnnexSummary SummarizeAnnex(const Annex& annex, const TEilutes& rows)
{
    AnnexSummary summary;
    summary.letter = annex.fieldPrefix;
    summary.rows = rows.size();
    // Rounds up: at 10 rows a page, 21 rows would give (21 + 9) / 10 = 3, and no rows give 0.
    // rowsPerPage must not be 0.
    summary.pages = (rows.size() + annex.rowsPerPage - 1) / annex.rowsPerPage;
    using GroupKey = std::tuple<std::string, std::string, std::string, std::string>;
    // The maps sort by key, and that becomes the order of groups, classes and codes in the result.
    // The sorting is on raw texts, before ShownText.
    std::map<GroupKey, AmountGroup> groups;
    std::map<std::string, AmountTotal> classes;
    std::map<std::string, AmountTotal> codes;
    std::set<std::string> recipients;
    summary.listing.reserve(rows.size());
    std::size_t unreadable = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowTexts row = rows.Slots(i);
        const auto slot = [&row](Slot s) { return std::string(row[SlotIndex(s)]); };
        const std::string identifier = slot(Slot::Identifier);
        if (identifier.empty())
            ++summary.rowsWithoutIdentifier;
        else
            recipients.insert(identifier);

        const std::string payment = slot(Slot::Amount);
        const std::string tax = slot(Slot::Tax);
        AmountGroup& group =
            groups[{slot(Slot::ClassLetter), slot(Slot::TypeCode), slot(Slot::NMark), slot(Slot::DMark)}];
        // AmountGroup is no AmountTotal, so a scratch total takes the row count, which is then
        // added to the group.
        AmountTotal counted;
        // The same two texts are added to four sets of sums; only the first call counts into
        // `unreadable`, or one bad text would be counted four times.
        std::size_t ignored = 0;
        AddInto(counted, group.payments, group.tax, payment, tax, unreadable);
        group.rows += counted.rows;
        AddDistinct(group.taxRates, ShownText(slot(Slot::TaxRate)));
        AmountTotal& byClass = classes[slot(Slot::ClassLetter)];
        AddInto(byClass, byClass.payments, byClass.tax, payment, tax, ignored);
        AmountTotal& byCode = codes[slot(Slot::TypeCode)];
        AddInto(byCode, byCode.payments, byCode.tax, payment, tax, ignored);
        // Only the annex sums matter here; the row count was already taken from rows.size().
        AmountTotal annexTotal;
        AddInto(annexTotal, summary.payments, summary.tax, payment, tax, ignored);

        summary.listing.push_back({ShownText(identifier), ShownText(slot(Slot::Name)),
                                   ShownText(slot(Slot::ClassLetter)), ShownText(slot(Slot::TypeCode)),
                                   ShownText(slot(Slot::NMark)), ShownText(slot(Slot::DMark)), WrittenAmount(payment),
                                   ShownText(slot(Slot::TaxRate)), WrittenAmount(tax)});
    }
    summary.recipients = recipients.size();
    summary.unreadableAmounts = unreadable;
    for (auto& [key, group] : groups) {
        group.classLetter = ShownText(std::get<0>(key));
        group.typeCode = ShownText(std::get<1>(key));
        group.nMark = ShownText(std::get<2>(key));
        group.dMark = ShownText(std::get<3>(key));
        summary.groups.push_back(std::move(group));
    }
    for (auto& [letter, total] : classes) {
        total.label = ShownText(letter);
        summary.classes.push_back(std::move(total));
    }
    for (auto& [code, total] : codes) {
        total.label = ShownText(code);
        summary.typeCodes.push_back(std::move(total));
    }
    return summary;
}

}  // namespace

// False for an empty list, as when there are no annex pages. Header "123" with pages {"123",
// "456"} gives true.
bool SummaryHeader::PayerCodesDiffer() const
{
    return std::any_of(pagePayerCodes.begin(), pagePayerCodes.end(),
                       [this](const std::string& code) { return code != payerCode; });
}

bool SummaryHeader::YearsDiffer() const
{
    return std::any_of(pageYears.begin(), pageYears.end(), [this](const std::string& y) { return y != year; });
}

DeclarationSummary SummarizeRows(const RowLists& rows, const HeaderValues& headerPage, HeaderSource source,
                                 const std::vector<HeaderValues>& pageFields)
{
    DeclarationSummary summary;
    summary.header.payerCode = ShownText(headerPage.id);
    summary.header.payerName = ShownText(headerPage.name);
    summary.header.year = ShownText(headerPage.year);
    summary.header.source = source;
    for (const HeaderValues& page : pageFields) {
        // Compared after ShownText, so one code escaped in two ways counts once.
        AddDistinct(summary.header.pagePayerCodes, ShownText(page.id));
        AddDistinct(summary.header.pageYears, ShownText(page.year));
    }
    summary.payments = SummarizeAnnex(kAnnexL, rows.EilutesL);
    summary.annexU = SummarizeAnnex(kAnnexU, rows.EilutesU);
    summary.inputs.written = NowText();
    summary.inputs.version = SomvaraVersion();
    return summary;
}

DeclarationSummary SummarizeWritten(const RowLists& rows, const PayerSelection& selection,
                                    const DocumentHeader& document, const CheckReport& check)
{
    std::vector<HeaderValues> pageFields;
    // One entry is enough, since equal values of several pages would collapse into one anyway;
    // without rows in either annex both lists stay empty.
    if (!rows.EilutesL.empty() || !rows.EilutesU.empty())
        pageFields.push_back(PageFieldValues(selection));
    const HeaderSource source = document.mmPavad ? HeaderSource::Supplement : HeaderSource::Selection;
    DeclarationSummary summary = SummarizeRows(rows, HeaderPageValues(selection, document), source, pageFields);
    summary.findings = check.WarningsFirst();
    summary.omittedWarnings = check.omittedWarnings();
    summary.omittedNotes = check.omittedNotes();
    return summary;
}

DeclarationSummary SummarizeDocumentText(std::string_view text, const std::string& file)
{
    RowLists rows;
    DocumentHeader header;
    ImportFFDataText(text, rows, header, file);
    PageFieldScanner pages;
    pages.Feed(text);
    // Finish hands over the last line when the text ends without a line break.
    pages.Finish();
    return SummarizeRows(rows, pages.HeaderPage(header), HeaderSource::Document, pages.AnnexPages());
}

DeclarationSummary SummarizeDocument(const std::filesystem::path& file)
{
    RowLists rows;
    DocumentHeader header;
    ImportFFData(file, rows, header);
    // The file is read a second time, since the import yields one header and not the values of
    // each page.
    const PageFieldScanner pages = ScanPageFields(file);
    DeclarationSummary summary =
        SummarizeRows(rows, pages.HeaderPage(header), HeaderSource::Document, pages.AnnexPages());
    return summary;
}

std::string NowText()
{
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    // At 18:30:05, now - day is 66605 s, which hh_mm_ss splits back into 18, 30 and 5.
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

std::string SomvaraVersion() { return SOMVARA_VERSION; }

}  // namespace somvara
