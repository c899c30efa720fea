/*
 * Builds one declaration from an optional supplement and a workbook, and hands back everything
 * learned on the way as a single GenerationOutcome. GenerateDeclaration goes step by step:
 * supplement, workbook lines summed into the same rows, the refusals, the payer question, the
 * write, then the summary page. The outcome is filled as the steps succeed and is moved through
 * Failed or Ended at each return, so a caller still gets what was read before a stop. The catch
 * clauses turn exception types into error kinds, and trouble with the summary page never undoes a
 * written declaration.
 */
#include "generation/generation.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "declaration/path_text.h"
#include "declaration/write_error.h"
#include "ffdata/atomic_file.h"
#include "ffdata/kept_file.h"
#include "ffdata/reader.h"
#include "generation/outcome_text.h"
#include "generation/outcome_summary.h"
#include "summary/summary_page.h"
#include "workbook/import.h"
#include "workbook/opened_workbook.h"

namespace somvara {
namespace {

// `kind` is the caller's default only: a FileInUseError replaces it below, so the catch clauses
// need no separate case for a held file. An exception that is not an Error leaves `place` empty.
GenerationOutcome Failed(GenerationOutcome outcome, GenerationErrorKind kind, std::string file, std::string detail,
                         const std::exception& error)
{
    GenerationError failure{kind, std::move(file), std::move(detail), FailureTechnical(error), {}};
    if (const auto* placed = dynamic_cast<const Error*>(&error))
        failure.place = placed->place();
    // another program holding a file is no fault of the file: it is named as it is
    if (dynamic_cast<const FileInUseError*>(&error) != nullptr) {
        failure.kind = GenerationErrorKind::FileInUse;
        // FileInUseText already carries the reason, so a detail would say it twice.
        failure.detail.clear();
    }
    outcome.end = GenerationEnd::Failed;
    outcome.error = std::move(failure);
    return outcome;
}

GenerationOutcome Ended(GenerationOutcome outcome, GenerationEnd end)
{
    outcome.end = end;
    return outcome;
}

// Which of the two sheets the workbook lacks, so that an empty result can say why.
std::vector<std::string> MissingSheets(const std::vector<std::string>& present)
{
    // Holds zero, one or two names; NoRowsReason and MissingSheetsText choose their wording by
    // that count.
    std::vector<std::string> missing;
    for (const int number : {1, 2}) {
        const std::string wanted = SheetNames(number);
        if (std::none_of(present.begin(), present.end(),
                         [&](const std::string& name) { return SheetNamesMatch(name, wanted); }))
            missing.push_back(wanted);
    }
    return missing;
}

void ReadSheets(OpenedWorkbook& workbook, NumberFormat format, RowLists& lists, const LineProgress& progress,
                CheckReport& check)
{
    // the lists hold no rows or the supplement's: the workbook's lines are summed into them
    ReadWorkbookSheets(workbook, lists, false, format, progress, &check);
}

// A field the supplement leaves empty is taken as it is.
bool Differs(const std::optional<std::string>& read, const std::string& selected)
{
    return read && !read->empty() && *read != selected;
}

// One differing field is enough. A supplement with code 304567891 and no year passes against
// 304567891 and 2025; with year 2024 it does not. When no payer code is selected it compares as
// empty text, so a supplement that names a code counts as another payer's.
bool OtherPayer(const DocumentHeader& header, const PayerSelection& selection)
{
    return Differs(header.mmId, selection.payerCode.value_or("")) || Differs(header.mmMetai, selection.year);
}

// `kept` stays empty when no earlier file was moved aside, and MoveEarlierSummary then leaves the
// old page where it is.
struct WrittenFile {
    std::filesystem::path path;
    std::optional<std::filesystem::path> kept;
};

WrittenFile Write(const GenerationRequest& request, const RowLists& lists, const DocumentHeader& header,
                  const PayerSelection& selection, GenerationFeedback& feedback)
{
    // The lambdas hold `feedback` by reference, so `progress` must not outlive this call.
    const ExportProgress progress{
        [&feedback](std::size_t rows) { feedback.ExportStarted(rows); },
        [&feedback](std::size_t rowNumber) { feedback.RowWritten(rowNumber); },
    };
    const std::filesystem::path target =
        request.intoProgramFolder ? DeclarationInProgramFolder(request.output) : request.output;
    if (request.keepEarlier) {
        // the kept declaration's summary page goes beside it under a matching name, which must be free too
        const bool withPage = request.intoProgramFolder || request.summaryPage;
        // symlink_status looks at the name itself, so a link whose target is gone still counts as
        // taken. The error_code form keeps a failed lookup from throwing out of the writer's
        // search for a name.
        const auto pageTaken = [withPage](const std::filesystem::path& kept) {
            std::error_code missing;
            return withPage &&
                   std::filesystem::exists(std::filesystem::symlink_status(SummaryPageBeside(kept), missing));
        };
        return {target, WriteDeclarationFileKeepingEarlier(target, lists, selection, header, progress, pageTaken)};
    }
    WriteDeclarationFile(target, lists, selection, header, progress);
    return {target, std::nullopt};
}

// The earlier declaration's summary page goes beside it in ankstesnės; false when it stays,
// and then the page is not written over.
bool MoveEarlierSummary(const std::filesystem::path& page, GenerationOutcome& outcome)
{
    std::error_code missing;
    // Without a kept declaration there is nothing for the old page to accompany, so it stays and
    // WriteSummary may write to its path.
    if (!outcome.kept || !std::filesystem::exists(std::filesystem::symlink_status(page, missing)))
        return true;
    const std::filesystem::path kept = SummaryPageBeside(*outcome.kept);
    try {
        // The name was free when Write chose it but may have been taken since. That refusal is
        // turned into a WriteError so that it is reported by the same handler as a failed move.
        if (!MoveWithoutReplacing(page, kept))
            throw WriteError(Utf8Path(kept), EEXIST);
    } catch (const WriteError& error) {
        outcome.summaryError = GenerationError{GenerationErrorKind::EarlierUnkept, Utf8Path(kept.parent_path()),
                                               error.reason(), error.technical(), error.place()};
        return false;
    }
    // Set only after the move went through, so a path here means the page is really there.
    outcome.keptSummaryPage = kept;
    return true;
}

// the declaration stands written whatever becomes of its summary page
void WriteSummary(const GenerationRequest& request, GenerationOutcome& outcome)
{
    // `intoProgramFolder` wins over a page path in the request. With neither there is no page and
    // no error.
    const std::optional<std::filesystem::path> page =
        request.intoProgramFolder ? SummaryPageBeside(outcome.written) : request.summaryPage;
    if (!page || !MoveEarlierSummary(*page, outcome))
        return;
    try {
        // The summary needs outcome.written, so it is made after the declaration. It is stored
        // before its page is written and stays set if that write throws; summaryPage is what tells
        // that the page was written.
        outcome.summary = SummaryOf(request, outcome);
        WriteSummaryPageFile(*page, *outcome.summary);
        outcome.summaryPage = *page;
    } catch (const WriteError& error) {
        outcome.summaryError = GenerationError{GenerationErrorKind::DeclarationUnwritten, error.place().file,
                                               error.reason(), error.technical(), error.place()};
    } catch (const FileInUseError& error) {
        outcome.summaryError =
            GenerationError{GenerationErrorKind::FileInUse, error.place().file, {}, {}, error.place()};
    } catch (const std::exception& error) {
        outcome.summaryError = GenerationError{GenerationErrorKind::DeclarationUnwritten,
                                               Utf8Path(*page),
                                               FailureDetail(error, WritingText(Utf8Path(page->filename()))),
                                               FailureTechnical(error),
                                               {}};
    }
}

}  // namespace

GenerationOutcome GenerateDeclaration(const GenerationRequest& request, GenerationFeedback& feedback)
{
    GenerationOutcome outcome;
    if (request.supplement) {
        RowLists read;
        // The rows go into a local first, so a supplement that fails halfway leaves outcome.rows
        // empty instead of partly filled.
        try {
            ImportFFData(*request.supplement, read, outcome.header);
        } catch (const std::exception& error) {
            const std::string name = Utf8Path(request.supplement->filename());
            return Failed(std::move(outcome), GenerationErrorKind::SupplementUnreadable, name,
                          FailureDetail(error, ReadingText(name)), error);
        }
        outcome.rows = std::move(read);
    }
    // Tested after the supplement, so that its rows and header are returned even when no workbook
    // is chosen.
    if (!request.workbook)
        return Ended(std::move(outcome), GenerationEnd::NoWorkbook);

    const std::string workbookName = Utf8Path(request.workbook->filename());
    try {
        feedback.Opening();
        OpenedWorkbook workbook(*request.workbook, request.format);
        // The supplement's rows are reused when there are any, and the workbook's lines add to
        // them. New lists are made only once the workbook has opened, so a failed opening leaves
        // `rows` unset for a new declaration.
        RowLists& lists = outcome.rows ? *outcome.rows : outcome.rows.emplace();
        feedback.Opened();
        ReadSheets(
            workbook, request.format, lists, [&feedback](int lineNumber) { feedback.LineRead(lineNumber); },
            outcome.check);
        // The workbook object ends with this block, so the sheet names that NoRowsReason needs
        // later are stored now.
        outcome.sheets = workbook.Sheets();
        outcome.missingSheets = MissingSheets(outcome.sheets);
        feedback.Checked(outcome.check);
    } catch (const std::exception& error) {
        // a declaration short of lines is never written as if complete
        return Failed(std::move(outcome), GenerationErrorKind::WorkbookUnreadable, workbookName,
                      FailureDetail(error, ReadingText(workbookName)), error);
    }

    // Comes before the test for rows: a workbook with warnings and no rows ends as
    // WarningsRefused, not NoRows.
    if (request.refuseWarnings && outcome.check.warnings() > 0)
        return Ended(std::move(outcome), GenerationEnd::WarningsRefused);
    // The block above either filled `rows` or returned, so it holds a value here. The reference
    // points into `outcome` and must not be used once that is moved.
    const RowLists& lists = *outcome.rows;
    // The supplement's rows count too: a workbook without a single line still leads to a
    // declaration when the supplement had some.
    if (lists.EilutesL.empty() && lists.EilutesU.empty())
        return Ended(std::move(outcome), GenerationEnd::NoRows);

    // one payer per declaration: the header and the annex pages must not name two
    outcome.selection = request.payer ? request.payer() : PayerSelection{};
    // Tested before Write, so a mismatch leaves the file at the output as it was.
    if (request.supplement && OtherPayer(outcome.header, *outcome.selection))
        return Ended(std::move(outcome), GenerationEnd::OtherPayer);
    try {
        WrittenFile written = Write(request, lists, outcome.header, *outcome.selection, feedback);
        outcome.written = std::move(written.path);
        outcome.kept = std::move(written.kept);
    } catch (const KeepError& error) {
        return Failed(std::move(outcome), GenerationErrorKind::EarlierUnkept, error.place().file, error.reason(),
                      error);
    } catch (const WriteError& error) {
        // the workbook was read fine: the file that could not be written is named
        return Failed(std::move(outcome), GenerationErrorKind::DeclarationUnwritten, error.place().file, error.reason(),
                      error);
    } catch (const FileInUseError& error) {
        // Failed changes this kind to FileInUse.
        return Failed(std::move(outcome), GenerationErrorKind::DeclarationUnwritten, error.place().file, {}, error);
    } catch (const std::exception& error) {
        // Such an error brings no path of its own, so the message names the workbook and the
        // detail names the output, as in "nepakanka atminties rašant GPM312.ffdata".
        return Failed(std::move(outcome), GenerationErrorKind::WorkbookUnreadable, workbookName,
                      FailureDetail(error, WritingText(Utf8Path(request.output.filename()))), error);
    }
    outcome.pages = PagesOf(lists);
    // Needs `written` and `kept` from above to place both pages. What goes wrong in it shows only
    // in summaryError, and the end is still Written.
    WriteSummary(request, outcome);
    return Ended(std::move(outcome), GenerationEnd::Written);
}

// The rows are gathered only because reading fills lists, and are dropped on return. There is no
// try here, so the caller has to catch.
CheckReport CheckWorkbook(const std::filesystem::path& workbook, NumberFormat format, const LineProgress& progress)
{
    OpenedWorkbook opened(workbook, format);
    RowLists lists;
    CheckReport check;
    ReadSheets(opened, format, lists, progress, check);
    return check;
}

}  // namespace somvara
