/*
 * Tells the user how a written declaration turned out: the status line gets its path and row
 * counts, a warning box lists what the check found, and an error box appears when the file could
 * not be opened. Export2XML calls these in that order, the last two only when there is cause.
 */
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QUrl>

#include "app/check_warnings.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/user_dialogs.h"
#include "ui_main_window.h"
#include "workbook/check_report.h"

namespace somvara {

namespace {

QString RowCounts(const RowLists& lists)
{
    return QStringLiteral(" (L eilučių: %1, U eilučių: %2)").arg(lists.EilutesL.size()).arg(lists.EilutesU.size());
}

}  // namespace

void Tfrm_export_xml::ShowWritten(const std::filesystem::path& written)
{
    const QString prefix = QStringLiteral("Deklaracija įrašyta: ");
    const QString path = QDir::toNativeSeparators(FromPath(written));
    const QString counts = RowCounts(Eilutes);
    // a deep program folder is shortened in its middle; the tooltip keeps the whole path
    const QFontMetrics metrics(ui->lb_action->font());
    // The path gets what the fixed texts leave over: in a label 600 pixels wide with 250 taken by
    // prefix and counts, it is shortened to 350. Wider fixed texts would make this negative, hence
    // the floor of 0 below.
    const int room = ui->lb_action->width() - metrics.horizontalAdvance(prefix + counts);
    // Kept in a member because RunCommand sets the line from it again when the command ends.
    writtenStatus_ = prefix + metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 0)) + counts;
    ui->lb_action->setText(writtenStatus_);
    ui->lb_action->setToolTip(prefix + path + counts);
}

void Tfrm_export_xml::ShowCheckWarnings(const CheckReport& check)
{
    Message message;
    message.kind = MessageKind::Warning;
    message.text = WarningsHeadline(check);
    message.detail = QStringLiteral(
        "Deklaracija įrašyta. Patikrinkite nurodytus langelius ir, jei reikia, "
        "pataisę darbaknygę suformuokite deklaraciją iš naujo.");
    message.details = WarningsList(check);
    dialogs_.Show(this, message);
}

void Tfrm_export_xml::ReportUnopened(const std::filesystem::path& written)
{
    Message message;
    message.kind = MessageKind::Error;
    message.text =
        QStringLiteral(
            "Neįmanoma atidaryti failo GPM312.ffdata. Patikrinkite ar įdiegta ABBYY FormFiller programa.\n") +
        QDir::toNativeSeparators(FromPath(written));
    message.action = QStringLiteral("Atidaryti aplanką");
    if (dialogs_.Show(this, message))
        btn_formosClick();
}

}  // namespace somvara
