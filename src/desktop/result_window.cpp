/*
 * Turns the outcome of a generated declaration into the Lithuanian texts a window shows. ResultOf
 * fills one WrittenResult from the outcome's paths, annex figures and check report, and AnnexLine
 * words an annex whose totals are known. Nothing here touches a file or a window, and the outcome
 * is left unchanged.
 */
#include "desktop/result_window.h"

#include "declaration/path_text.h"
#include "desktop/check_warnings.h"
#include "generation/outcome_text.h"

namespace somvara::desktop {

// a no-break space between digit groups: the windows' fonts may lack the thin one
constexpr std::string_view kGroupSpace = "\u00A0";

std::string AnnexLine(const AnnexSummary& annex)
{
    const std::string name = std::string("Priedas GPM312") + annex.letter + ": ";
    // An annex without rows ends here, so its line carries no pages or sums.
    if (annex.rows == 0)
        return name + "eilučių nėra";
    return name + CountOf(annex.rows, "eilutė", "eilutės", "eilučių") + ", " +
           CountOf(annex.pages, "lapas", "lapai", "lapų") + "; išmokos " +
           GroupedCentsText(annex.payments, kGroupSpace) + ", išskaičiuotas GPM " +
           GroupedCentsText(annex.tax, kGroupSpace);
}

WrittenResult ResultOf(const GenerationOutcome& outcome)
{
    WrittenResult result;
    result.title = "Deklaracija įrašyta";
    // make_preferred changes a path in place, so it is given a copy.
    std::filesystem::path native = outcome.written;
    result.path = Utf8Path(native.make_preferred());
    if (outcome.kept) {
        std::filesystem::path kept = *outcome.kept;
        result.kept = KeptFileText(Utf8Path(kept.make_preferred()));
    }
    // The summary comes first because it also holds the sums; with neither summary nor rows,
    // annexLines stays empty.
    if (outcome.summary) {
        result.annexLines = {AnnexLine(outcome.summary->payments), AnnexLine(outcome.summary->annexU)};
    } else if (outcome.rows) {
        // no summary: the rows and pages are still known
        result.annexLines = {
            "Priedas GPM312L: " + CountOf(outcome.rows->EilutesL.size(), "eilutė", "eilutės", "eilučių") + ", " +
                CountOf(outcome.pages.payments, "lapas", "lapai", "lapų"),
            "Priedas GPM312U: " + CountOf(outcome.rows->EilutesU.size(), "eilutė", "eilutės", "eilučių") + ", " +
                CountOf(outcome.pages.annexU, "lapas", "lapai", "lapų")};
    }
    const CheckReport& check = outcome.check;
    result.warningsHeadline = check.warnings() > 0 ? WarningsHeadline(check) : "Įspėjimų nėra.";
    for (const Finding& finding : check.findings())
        if (finding.kind == FindingKind::Warning)
            result.warnings.push_back(FindingLine(finding));
    // Warnings the report left out are only counted: with 3 omitted, the list ends in "… ir dar
    // 3".
    if (check.omittedWarnings() > 0)
        result.warnings.push_back("… ir dar " + std::to_string(check.omittedWarnings()));
    result.hasSummary = outcome.summaryPage.has_value();
    return result;
}

}  // namespace somvara::desktop
