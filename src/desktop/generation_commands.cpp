#include "declaration/number_format.h"
#include "declaration/write_error.h"
#include "desktop/main_window.h"
#include "declaration/path_text.h"
#include "desktop/status_feedback.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/check_report.h"
#include "workbook/import.h"

namespace somvara::desktop {

namespace {

const std::string kBadFile = "Blogai užpildytas failas ";
const std::string kNotWritten = "Nepavyko įrašyti failo ";

}  // namespace

void MainWindow::btn_gpm312Click() { RunCommand(false); }

void MainWindow::btn_papildytiClick() { RunCommand(true); }

void MainWindow::RunCommand(bool supplement)
{
    window_.SetBusy(true);
    writtenStatus_.clear();
    LockCommandButtons(true);

    bool goOn = true;
    if (supplement) {
        goOn = ReadDeclarationToSupplement();
    } else {
        // a new declaration takes its header from the payer and year of the window
        ff_dok_link.reset();
        ff_mm = DocumentHeader{};
    }
    if (goOn) {
        if (!lb_dok_link)
            ShowError("Excel dokumentas nepasirinktas");
        else
            GenerateFromWorkbook(!supplement);
    }

    LockCommandButtons(false);
    // where the declaration went stays shown; a command that wrote nothing leaves the line empty
    window_.SetCaption(Control::lb_action, writtenStatus_);
    window_.SetToolTip(Control::lb_action, writtenStatus_);
    window_.SetProgress(0);
    window_.SetBusy(false);
}

void MainWindow::LockCommandButtons(bool locked)
{
    idle_ = !locked;
    SetEnabled(Control::btn_open, !locked);
    // the generation buttons follow the workbook choice, which Esc may have cleared meanwhile
    SetEnabled(Control::btn_gpm312, !locked && lb_dok_link.has_value());
    SetEnabled(Control::btn_papildyti, !locked && lb_dok_link.has_value());
    SetEnabled(Control::btn_formos, !locked);
    SetEnabled(Control::btn_close, !locked);
}

bool MainWindow::ReadDeclarationToSupplement()
{
    const FileQuestion question{"Pasirinkite papildomą deklaraciją (*.ffdata)", ProgramFile("formos"),
                                "FFDATA (*.ffdata)"};
    ff_dok_link = window_.AskFile(question);
    // a cancelled dialog ends the command: summing the workbook into the rows of an
    // earlier command would count its lines twice
    if (!ff_dok_link)
        return false;
    RowLists read;
    DocumentHeader header;
    try {
        ImportFFData(*ff_dok_link, read, header);
    } catch (const std::exception& error) {
        ShowError(kBadFile + Utf8Path(ff_dok_link->filename()), error.what());
        return false;
    }
    Eilutes = std::move(read);
    ff_mm = std::move(header);
    return true;
}

void MainWindow::GenerateFromWorkbook(bool emptyListsFirst)
{
    StatusFeedback feedback(window_);
    CheckReport check;
    try {
        window_.SetCaption(Control::lb_action, "Atidarome failą");
        const NumberFormat format = numberFormat_;
        OpenedWorkbook workbook(*lb_dok_link, format);
        feedback.Show("Patikrinimas");

        ReadWorkbookSheets(
            workbook, Eilutes, emptyListsFirst, format, [&feedback](int lineNumber) { feedback.LineRead(lineNumber); },
            &check);
        feedback.Flush();

        if (!Eilutes.EilutesL.empty() || !Eilutes.EilutesU.empty())
            Export2XML(feedback, &check);
        else
            window_.ShowMessage(
                Message{MessageKind::Information, '"' + lb_dok_pav + "\" faile įrašų nerasta.", {}, {}, {}});
    } catch (const WriteError& error) {
        // the workbook was read fine: name the file that could not be written
        ShowError(kNotWritten + error.place().file, error.reason());
    } catch (const std::exception& error) {
        ShowError(kBadFile + lb_dok_pav, error.what());
    }
}

PayerSelection MainWindow::CurrentSelection() const
{
    PayerSelection selection;
    if (selectedPayer_ >= 0) {
        selection.payerName = payerNames_[static_cast<std::size_t>(selectedPayer_)];
        if (lb_kodas)
            selection.payerCode = *lb_kodas;
    }
    const int year = window_.SelectedIndex(Control::dt_metai);
    if (year >= 0 && year < static_cast<int>(years_.size()))
        selection.year = years_[static_cast<std::size_t>(year)];
    return selection;
}

void MainWindow::Export2XML(StatusFeedback& feedback, const CheckReport* check)
{
    // payer and year are read once: the lists stay live while the rows are written
    const PayerSelection selection = CurrentSelection();
    const ExportProgress progress{
        [&feedback](std::size_t total) { feedback.ExportStarted(total); },
        [&feedback](std::size_t rowNumber) { feedback.RowWritten(rowNumber); },
    };
    const std::filesystem::path written = somvara::Export2XML(programFolder_, Eilutes, selection, ff_mm, progress);
    feedback.Flush();
    ShowWritten(written);
    // the user reads the warnings before the declaration opens over the window
    if (check && check->warnings() > 0)
        ShowCheckWarnings(*check);
    if (!window_.OpenInShell(written))
        ReportUnopened(written);
}

}  // namespace somvara::desktop
