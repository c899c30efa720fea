/*
 * Puts a CheckReport into text lines, with CountOf given three Lithuanian noun forms for each
 * number. PrintCheck counts on WarningsFirst yielding warnings, then notes with a row, then notes
 * with row 0.
 */
#include "cli/findings_text.h"

namespace somvara {
namespace {

std::string Warnings(std::size_t count) { return CountOf(count, "įspėjimas", "įspėjimai", "įspėjimų"); }
std::string Notes(std::size_t count) { return CountOf(count, "pastaba", "pastabos", "pastabų"); }

void PrintFinding(const Finding& finding, std::ostream& out) { out << FindingLine(finding) << '\n'; }

}  // namespace

void PrintCheck(const CheckReport& report, std::ostream& out)
{
    // Each flag lets its "… ir dar" line appear at most once, ahead of the first finding of a
    // later group; when the very first finding is a note with row 0, both are settled before it.
    bool warningsDone = false;
    bool lineNotesDone = false;
    // what was left unkept follows its own group
    auto closeGroups = [&](const Finding* next) {
        if (!warningsDone && (next == nullptr || next->kind == FindingKind::Note)) {
            warningsDone = true;
            if (report.omittedWarnings() > 0)
                out << "… ir dar " << Warnings(report.omittedWarnings()) << '\n';
        }
        if (!lineNotesDone && (next == nullptr || (next->kind == FindingKind::Note && next->row == 0))) {
            lineNotesDone = true;
            if (report.omittedNotes() > 0)
                out << "… ir dar " << Notes(report.omittedNotes()) << '\n';
        }
    };
    for (const Finding& finding : report.WarningsFirst()) {
        closeGroups(&finding);
        PrintFinding(finding, out);
    }
    // Settles the groups that no later finding closed, also when there were no findings.
    closeGroups(nullptr);
    out << "Iš viso: " << Warnings(report.warnings()) << ", " << Notes(report.notes()) << ".\n";
}

void PrintWarningSummary(const CheckReport& report, std::ostream& out, std::size_t shown)
{
    if (report.warnings() == 0)
        return;
    out << "Darbaknygės patikra: " << Warnings(report.warnings()) << ".\n";
    std::size_t printed = 0;
    for (const Finding& finding : report.findings()) {
        if (finding.kind != FindingKind::Warning)
            continue;
        if (printed == shown)
            break;
        PrintFinding(finding, out);
        ++printed;
    }
    // Counted from the report's total: 12 warnings with 5 printed leave 7.
    if (report.warnings() > printed)
        out << "… ir dar " << report.warnings() - printed << '\n';
}

}  // namespace somvara
