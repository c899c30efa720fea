/*
 * Turns a check report into the texts of the warning box: a headline with the warning count and a
 * list of the kept warnings.
 */
#include "app/check_warnings.h"

#include <QStringList>

namespace somvara {

QString WarningsHeadline(const CheckReport& report)
{
    return QStringLiteral("Tikrinant darbaknygę rasta įspėjimų: %1.").arg(report.warnings());
}

QString WarningsList(const CheckReport& report)
{
    QStringList lines;
    for (const Finding& finding : report.findings()) {
        if (finding.kind != FindingKind::Warning)
            continue;
        QString place = QString::fromStdString(finding.sheet);
        // A warning without a cell is placed by its sheet alone, as in "GPM312 L: text".
        if (!finding.cell.empty())
            place += u'!' + QString::fromStdString(finding.cell);
        lines.append(place + QStringLiteral(": ") + QString::fromStdString(finding.text));
    }
    if (report.omittedWarnings() > 0)
        lines.append(QStringLiteral("… ir dar %1").arg(report.omittedWarnings()));
    return lines.join(u'\n');
}

}  // namespace somvara
