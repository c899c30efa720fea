#include "declaration/path_text.h"
#include "desktop/check_warnings.h"
#include "desktop/main_window.h"
#include "generation/outcome_text.h"
#include "workbook/check_report.h"

namespace somvara::desktop {

namespace {

// a sheet the workbook lacks is said beside its count of none
std::string RowCounts(const RowLists& lists, const std::string& missingSheets)
{
    return " (L eilučių: " + std::to_string(lists.EilutesL.size()) +
           ", U eilučių: " + std::to_string(lists.EilutesU.size()) +
           (missingSheets.empty() ? "" : "; " + missingSheets) + ")";
}

std::string NativePath(const std::filesystem::path& path)
{
    std::filesystem::path native = path;
    return Utf8Path(native.make_preferred());
}

}  // namespace

void MainWindow::ShowError(const std::string& text, const std::string& detail)
{
    window_.ShowMessage(Message{MessageKind::Error, text, detail, {}, {}});
}

void MainWindow::ShowOutcome(const GenerationOutcome& outcome)
{
    if (outcome.error) {
        // the workbook is named as the window names it: Esc may have cleared the choice meanwhile
        const GenerationError& error = *outcome.error;
        ShowError(
            error.kind == GenerationErrorKind::WorkbookUnreadable ? UnreadableFileText(lb_dok_pav) : ErrorText(error),
            error.detail);
    } else if (outcome.end == GenerationEnd::OtherPayer) {
        ShowError(OtherPayerText(outcome.header, outcome.selection.value_or(PayerSelection{})));
    } else if (outcome.end == GenerationEnd::NoWorkbook) {
        ShowError(NoWorkbookText());
    } else if (outcome.end == GenerationEnd::NoRows) {
        window_.ShowMessage(Message{MessageKind::Information, NoRowsText(lb_dok_pav), NoRowsReason(outcome), {}, {}});
    } else if (outcome.end == GenerationEnd::Written) {
        ShowWritten(outcome.written, MissingSheetsText(outcome.missingSheets));
        // the user reads the warnings before the declaration opens over the window
        if (outcome.check.warnings() > 0)
            ShowCheckWarnings(outcome.check);
        if (!window_.OpenInShell(outcome.written))
            ReportUnopened(outcome.written);
    }
}

void MainWindow::ShowWritten(const std::filesystem::path& written, const std::string& missingSheets)
{
    const std::string prefix = "Deklaracija įrašyta: ";
    const std::string path = NativePath(written);
    const std::string counts = RowCounts(Eilutes, missingSheets);
    // a deep program folder is shortened in its middle; the tooltip keeps the whole path
    writtenStatus_ = window_.FitMiddle(Control::lb_action, prefix, path, counts);
    window_.SetCaption(Control::lb_action, writtenStatus_);
    writtenTip_ = prefix + path + counts;
    window_.SetToolTip(Control::lb_action, writtenTip_);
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
    if (window_.ShowMessage(message))
        btn_formosClick();
}

}  // namespace somvara::desktop
