#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "declaration/row.h"
#include "ffdata/writer.h"
#include "summary/cents.h"
#include "workbook/check_report.h"

namespace somvara {

// Where the header's payer code, name and year came from.
enum class HeaderSource {
    Selection,   // the window or the command line
    Supplement,  // the header page of the supplemented declaration
    Document,    // the header page of a declaration read back
};

struct SummaryHeader {
    // as a person reads them: the document's escapes undone
    std::string payerCode;
    std::string payerName;
    std::string year;
    HeaderSource source = HeaderSource::Selection;
    // the distinct payer codes and years the annex pages carry, in page order
    std::vector<std::string> pagePayerCodes;
    std::vector<std::string> pageYears;

    // an annex page carries another payer code than the header page
    bool PayerCodesDiffer() const;
    bool YearsDiffer() const;
};

// One row as the declaration holds it, texts as shown.
struct SummaryRow {
    std::string identifier;
    std::string name;
    std::string classLetter;
    std::string typeCode;
    std::string nMark;
    std::string dMark;
    std::string payment;  // as written, decimal comma
    std::string taxRate;
    std::string tax;
};

// The rows of one class letter, income type code, N mark and D mark.
struct AmountGroup {
    std::string classLetter;
    std::string typeCode;
    std::string nMark;
    std::string dMark;
    std::size_t rows = 0;
    Cents payments = 0;
    Cents tax = 0;
    std::vector<std::string> taxRates;  // distinct, in row order
};

struct AmountTotal {
    std::string label;  // the class letter, or the income type code
    std::size_t rows = 0;
    Cents payments = 0;
    Cents tax = 0;
};

struct AnnexSummary {
    char letter = 'L';
    std::size_t rows = 0;
    std::size_t pages = 0;
    std::size_t recipients = 0;             // distinct identifiers
    std::size_t rowsWithoutIdentifier = 0;  // not among the recipients
    std::vector<AmountGroup> groups;        // by class, code, N, D
    std::vector<AmountTotal> classes;       // by class letter
    std::vector<AmountTotal> typeCodes;     // payments by income type code
    Cents payments = 0;
    Cents tax = 0;
    // amount texts that are no number of cents: left out of the sums, counted here
    std::size_t unreadableAmounts = 0;
    std::vector<SummaryRow> listing;
};

struct SummaryInputs {
    std::string declaration;  // UTF-8 paths; empty when none
    std::string workbook;
    std::string supplement;
    std::string written;  // the time the summary was made
    std::string version;  // Somvara's
};

struct DeclarationSummary {
    SummaryHeader header;
    AnnexSummary payments;  // annex L
    AnnexSummary annexU;
    // the line check's: warnings first, then notes
    std::vector<Finding> findings;
    std::size_t omittedWarnings = 0;
    std::size_t omittedNotes = 0;
    SummaryInputs inputs;
};

// The summary of rows and the header values exactly as they are written: `headerPage` as the
// header page carries them, `pageFields` as each annex page does.
DeclarationSummary SummarizeRows(const RowLists& rows, const HeaderValues& headerPage, HeaderSource source,
                                 const std::vector<HeaderValues>& pageFields);

// The summary of a declaration written from `selection` and `document` (the supplement's header).
DeclarationSummary SummarizeWritten(const RowLists& rows, const PayerSelection& selection,
                                    const DocumentHeader& document, const CheckReport& check);

// The summary of any declaration document: its rows as the reader reads them, its header
// page's values and those of its annex pages. Throws Error as reading it does.
DeclarationSummary SummarizeDocumentText(std::string_view text, const std::string& file = {});
DeclarationSummary SummarizeDocument(const std::filesystem::path& file);

// "2026-12-19 18:30:05 UTC"
std::string NowText();

// The version of this Somvara.
std::string SomvaraVersion();

}  // namespace somvara
