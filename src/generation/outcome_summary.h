#pragma once

#include "generation/generation.h"
#include "summary/declaration_summary.h"

namespace somvara {

// The summary of the declaration a generation wrote: its rows and header as written, the
// check's findings and the files it was made from. Only for an outcome that ended Written.
DeclarationSummary SummaryOf(const GenerationRequest& request, const GenerationOutcome& outcome);

}  // namespace somvara
