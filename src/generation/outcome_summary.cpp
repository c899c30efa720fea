/*
 * Hands a finished outcome's rows, payer, header and check to SummarizeWritten, then adds the
 * paths of the files involved, leaving out a workbook or supplement the request did not have.
 */
#include "generation/outcome_summary.h"

#include "declaration/path_text.h"

namespace somvara {

DeclarationSummary SummaryOf(const GenerationRequest& request, const GenerationOutcome& outcome)
{
    // Lets the conditional below yield a reference either way, so the rows are not copied.
    static const RowLists kNoRows;
    DeclarationSummary summary =
        SummarizeWritten(outcome.rows ? *outcome.rows : kNoRows, outcome.selection.value_or(PayerSelection{}),
                         outcome.header, outcome.check);
    summary.inputs.declaration = Utf8Path(outcome.written);
    if (request.workbook)
        summary.inputs.workbook = Utf8Path(*request.workbook);
    if (request.supplement)
        summary.inputs.supplement = Utf8Path(*request.supplement);
    return summary;
}

}  // namespace somvara
