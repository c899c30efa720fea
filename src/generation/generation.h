#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "declaration/error.h"
#include "declaration/number_format.h"
#include "declaration/row.h"
#include "ffdata/header.h"
#include "ffdata/writer.h"
#include "summary/declaration_summary.h"
#include "workbook/check_report.h"
#include "workbook/sheet_reader.h"

namespace somvara {

// What a declaration is made from and where it goes.
struct GenerationRequest {
    // a declaration whose rows the workbook's lines are added to; none for a new declaration
    std::optional<std::filesystem::path> supplement;
    // none when no workbook is chosen: the supplement is still read, nothing is written
    std::optional<std::filesystem::path> workbook;
    NumberFormat format;
    // the file written; with `intoProgramFolder` the program folder, whose formos/GPM312.ffdata is
    // written (formos made when missing)
    std::filesystem::path output;
    bool intoProgramFolder = false;
    // an earlier file at the output whose bytes differ is kept in ankstesnės beside it first
    bool keepEarlier = false;
    // with warnings in the check nothing is written
    bool refuseWarnings = false;
    // the summary page written beside the declaration; with `intoProgramFolder` always
    // formos/GPM312 santrauka.html
    std::optional<std::filesystem::path> summaryPage;
    // payer and year of the header, asked once just before writing: the window lets the user
    // change them while the sheets are read
    std::function<PayerSelection()> payer;
};

// What a generation tells while it works, each on the caller's thread. What one of them throws
// ends the generation as a failure of the workbook.
class GenerationFeedback {
public:
    virtual ~GenerationFeedback() = default;

    virtual void Opening() {}
    virtual void Opened() {}
    // every sheet line read, 1 for row 6
    virtual void LineRead(int /*lineNumber*/) {}
    // both sheets are read and checked; nothing is written yet
    virtual void Checked(const CheckReport& /*check*/) {}
    virtual void ExportStarted(std::size_t /*rows*/) {}
    // every row written, counted from 1 within its annex
    virtual void RowWritten(std::size_t /*rowNumber*/) {}
};

enum class GenerationEnd {
    Written,
    NoWorkbook,       // after the supplement, when one was asked for, was read
    NoRows,           // neither the supplement nor the workbook gave a row
    WarningsRefused,  // the request refuses warnings and the check found some
    OtherPayer,       // the supplement was made for another payer code or year than the one selected
    Failed,
};

enum class GenerationErrorKind {
    SupplementUnreadable,
    // the workbook cannot be opened or read, or the writing failed short of the file
    WorkbookUnreadable,
    DeclarationUnwritten,
    // the earlier file could not be kept, so nothing was replaced; `file` is the keeping folder
    EarlierUnkept,
    // another program holds the workbook, the supplement or the declaration open
    FileInUse,
};

struct GenerationError {
    GenerationErrorKind kind = GenerationErrorKind::WorkbookUnreadable;
    // UTF-8: the unreadable file's name, or the whole path of the file that was not written
    std::string file;
    // why, a line to show under the message
    std::string detail;
    // for support, shown after the reason; empty when there is nothing to add
    std::string technical;
    // where, as far as known
    ErrorPlace place;
};

struct GenerationOutcome {
    GenerationEnd end = GenerationEnd::Failed;
    // set when `end` is Failed
    std::optional<GenerationError> error;
    // the supplement's rows with the workbook's lines summed in or added, as far as they were
    // read; none when neither the supplement was read nor the workbook opened
    std::optional<RowLists> rows;
    // the header read from the supplement
    DocumentHeader header;
    // the payer and year asked for just before writing; set when it was asked
    std::optional<PayerSelection> selection;
    CheckReport check;
    // the workbook's sheets, and which of "GPM312 L" and "GPM312 U" it lacks; set once it is read
    std::vector<std::string> sheets;
    std::vector<std::string> missingSheets;
    // when written
    std::filesystem::path written;
    // where the earlier file the declaration replaced was kept, and its summary page with it
    std::optional<std::filesystem::path> kept;
    std::optional<std::filesystem::path> keptSummaryPage;
    DeclarationPages pages;
    // the summary page, when one was written; else why not, when one was asked for
    std::optional<DeclarationSummary> summary;
    std::optional<std::filesystem::path> summaryPage;
    std::optional<GenerationError> summaryError;
};

// Reads the supplement (when asked), opens the workbook, reads and checks both sheets and
// writes the declaration. Every error ends in the outcome.
GenerationOutcome GenerateDeclaration(const GenerationRequest& request, GenerationFeedback& feedback);

// Opens the workbook and reads and checks both sheets, writing nothing. Throws what opening
// and reading throw.
CheckReport CheckWorkbook(const std::filesystem::path& workbook, NumberFormat format,
                          const LineProgress& progress = {});

}  // namespace somvara
