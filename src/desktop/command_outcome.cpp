/*
 * Tells the user how a command ended, through window_: a status line for the written file, and
 * message boxes for the check's warnings or for a file that did not open. Paths go through
 * NativePath first, so they show the platform's own separators.
 */
#include "desktop/check_warnings.h"
#include "desktop/main_window.h"
#include "declaration/path_text.h"
#include "workbook/check_report.h"

namespace somvara::desktop {

namespace {

std::string RowCounts(const RowLists& lists)
{
    // Starts with a space because it is joined straight to the path: 3 and 2 rows give " (L
    // eilučių: 3, U eilučių: 2)".
    return " (L eilučių: " + std::to_string(lists.EilutesL.size()) +
           ", U eilučių: " + std::to_string(lists.EilutesU.size()) + ")";
}

std::string NativePath(const std::filesystem::path& path)
{
    // make_preferred changes the path in place, so it works on a copy.
    std::filesystem::path native = path;
    return Utf8Path(native.make_preferred());
}

}  // namespace

void MainWindow::ShowWritten(const std::filesystem::path& written)
{
    const std::string prefix = "Deklaracija įrašyta: ";
    const std::string path = NativePath(written);
    const std::string counts = RowCounts(Eilutes);
    // a deep program folder is shortened in its middle; the tooltip keeps the whole path
    writtenStatus_ = window_.FitMiddle(Control::lb_action, prefix, path, counts);
    // The fitted text is also kept in writtenStatus_, since RunCommand sets this caption from it
    // again when the command ends.
    window_.SetCaption(Control::lb_action, writtenStatus_);
    window_.SetToolTip(Control::lb_action, prefix + path + counts);
}

void MainWindow::ShowCheckWarnings(const CheckReport& check)
{
    Message message;
    message.kind = MessageKind::Warning;
    message.text = WarningsHeadline(check);
    message.detail =
        "Deklaracija įrašyta. Patikrinkite nurodytus langelius ir, jei reikia, "
        "pataisę darbaknygę suformuokite deklaraciją iš naujo.";
    message.details = WarningsList(check);
    window_.ShowMessage(message);
}

void MainWindow::ReportUnopened(const std::filesystem::path& written)
{
    Message message;
    message.kind = MessageKind::Error;
    message.text = "Neįmanoma atidaryti failo GPM312.ffdata. Patikrinkite ar įdiegta ABBYY FormFiller programa.\n" +
                   NativePath(written);
    message.action = "Atidaryti aplanką";
    // True means the user chose the action button; closing the message otherwise does nothing
    // more.
    if (window_.ShowMessage(message))
        btn_formosClick();
}

}  // namespace somvara::desktop
