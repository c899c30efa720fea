/*
 * Turns the result of a finished command into what the user sees: an error or notice, or, for a
 * written declaration, the status line, the result window and the opened file. ShowOutcome picks
 * one case, and the success case goes on through ShowWritten, ShowResult and OpenInShell. What the
 * desktop cannot open ends in OpenFolder or ReportUnopenedFile, which name the path. The row
 * counts come from Eilutes, so the lists must still hold that command's rows when ShowOutcome
 * runs.
 */
#include <system_error>

#include "declaration/path_text.h"
#include "desktop/check_warnings.h"
#include "desktop/result_window.h"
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
    // make_preferred changes the path in place, hence the copy. On Windows it turns "/" into "\";
    // on POSIX systems the path stays as it was.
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
    // An error is tested before the end state, so once one is set no other branch runs, whatever
    // outcome.end holds. An end state not listed here shows nothing.
    if (outcome.error) {
        // the workbook is named as the window names it: Esc may have cleared the choice meanwhile
        const GenerationError& error = *outcome.error;
        ShowError(
            error.kind == GenerationErrorKind::WorkbookUnreadable ? UnreadableFileText(lb_dok_pav) : ErrorText(error),
            ErrorDetail(error));
    } else if (outcome.end == GenerationEnd::OtherPayer) {
        ShowError(OtherPayerText(outcome.header, outcome.selection.value_or(PayerSelection{})));
    } else if (outcome.end == GenerationEnd::NoWorkbook) {
        ShowError(NoWorkbookText());
    } else if (outcome.end == GenerationEnd::NoRows) {
        window_.ShowMessage(Message{MessageKind::Information, NoRowsText(lb_dok_pav), NoRowsReason(outcome), {}, {}});
    } else if (outcome.end == GenerationEnd::Written) {
        ShowWritten(outcome.written, MissingSheetsText(outcome.missingSheets));
        if (outcome.summaryError)
            window_.ShowMessage(Message{
                MessageKind::Warning, ErrorText(*outcome.summaryError), ErrorDetail(*outcome.summaryError), {}, {}});
        // the user reads the totals and the warnings before the declaration opens over the window
        WrittenButtons buttons(*this, outcome);
        // The buttons object refers to this window and to the outcome without owning either, and
        // it dies with this block. ShowResult must therefore be done with it before returning.
        window_.ShowResult(ResultOf(outcome), buttons);
        if (!window_.OpenInShell(outcome.written))
            ReportUnopened(outcome.written);
    }
}

MainWindow::WrittenButtons::WrittenButtons(MainWindow& window, const GenerationOutcome& outcome)
    : window_(window), outcome_(outcome)
{
}

void MainWindow::WrittenButtons::ViewSummary()
{
    // Without a summary page the button does nothing. The first window_ is the MainWindow, the
    // second its front end.
    if (outcome_.summaryPage && !window_.window_.OpenInShell(*outcome_.summaryPage))
        window_.ReportUnopenedFile(*outcome_.summaryPage, {});
}

void MainWindow::WrittenButtons::OpenFolder() { window_.OpenFolderOf(outcome_.written); }

void MainWindow::OpenFolderOf(const std::filesystem::path& file) { OpenFolder(file.parent_path()); }

void MainWindow::OpenFolder(const std::filesystem::path& folder)
{
    // Joining an empty name adds a trailing separator, so "formos" is passed on as "formos/", a
    // path that can only mean a folder.
    if (window_.OpenInShell(folder / ""))
        return;
    // a folder that is there and still not opened has no program on this desktop to show it
    std::error_code error;
    // The error_code overload does not throw; a folder that cannot be examined gives false and is
    // reported as absent.
    const bool there = std::filesystem::is_directory(folder, error);
    ShowError("Neįmanoma atidaryti aplanko " + NativePath(folder),
              there ? "Nerasta programa, kuri atidarytų aplankus." : "Tokio aplanko nėra.");
}

void MainWindow::ShowWritten(const std::filesystem::path& written, const std::string& missingSheets)
{
    const std::string prefix = "Deklaracija įrašyta: ";
    const std::string path = NativePath(written);
    const std::string counts = RowCounts(Eilutes, missingSheets);
    // a deep program folder is shortened in its middle; the tooltip keeps the whole path
    writtenStatus_ = window_.FitMiddle(Control::lb_action, prefix, path, counts);
    window_.SetCaption(Control::lb_action, writtenStatus_);
    // Built from the same three parts as the caption, but unshortened. Both texts are kept in
    // members, which SetWorkbook empties when another workbook is chosen while no command runs.
    writtenTip_ = prefix + path + counts;
    window_.SetToolTip(Control::lb_action, writtenTip_);
}

void MainWindow::ReportUnopened(const std::filesystem::path& written)
{
    ReportUnopenedFile(written, " Patikrinkite ar įdiegta ABBYY FormFiller programa.");
}

void MainWindow::ReportUnopenedFile(const std::filesystem::path& file, const std::string& advice)
{
    Message message;
    message.kind = MessageKind::Error;
    // The advice is joined straight after the full stop, so it has to bring its own leading space,
    // as the text in ReportUnopened does; an empty advice leaves the sentence ending at the stop.
    message.text = "Neįmanoma atidaryti failo " + Utf8Path(file.filename()) + "." + advice + "\n" + NativePath(file);
    message.action = "Atidaryti aplanką";
    if (window_.ShowMessage(message))
        OpenFolderOf(file);
}

}  // namespace somvara::desktop
