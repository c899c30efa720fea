/*
 * Words a check report's warnings for display, as a headline with their number and a list without
 * a trailing line break.
 */
#include "desktop/check_warnings.h"

namespace somvara::desktop {

std::string WarningsHeadline(const CheckReport& report)
{
    return "Tikrinant darbaknygę rasta įspėjimų: " + std::to_string(report.warnings()) + ".";
}

std::string WarningsList(const CheckReport& report)
{
    std::string lines;
    const auto append = [&lines](const std::string& line) {
        if (!lines.empty())
            lines += '\n';
        lines += line;
    };
    for (const Finding& finding : report.findings()) {
        if (finding.kind != FindingKind::Warning)
            continue;
        append(FindingLine(finding));
    }
    // Omitted warnings have no finding to print, so 2 of them add a last line "… ir dar 2".
    if (report.omittedWarnings() > 0)
        append("… ir dar " + std::to_string(report.omittedWarnings()));
    return lines;
}

}  // namespace somvara::desktop
