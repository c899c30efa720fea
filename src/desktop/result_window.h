#pragma once

#include "desktop/front_end.h"
#include "generation/generation.h"

namespace somvara::desktop {

// What the result window shows of a written declaration: where it went, the rows, pages
// and the two totals of each annex, and the check's warnings one by one.
WrittenResult ResultOf(const GenerationOutcome& outcome);

// The annex's line: "Priedas GPM312L: 13 eilučių, 2 lapai; išmokos 17 996,65, GPM 3 097,74".
std::string AnnexLine(const AnnexSummary& annex);

}  // namespace somvara::desktop
