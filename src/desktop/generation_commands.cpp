#include "desktop/main_window.h"
#include "desktop/status_feedback.h"
#include "generation/generation.h"
#include "generation/outcome_text.h"

namespace somvara::desktop {

void MainWindow::btn_gpm312Click() { RunCommand(false); }

void MainWindow::btn_papildytiClick() { RunCommand(true); }

void MainWindow::RunCommand(bool supplement)
{
    // a declaration without its payer is never written, and nothing is read for one
    if (selectedPayer_ < 0) {
        ShowError(NoPayerText());
        return;
    }
    window_.SetBusy(true);
    writtenStatus_.clear();
    writtenTip_.clear();
    LockCommandButtons(true);

    bool goOn = true;
    if (supplement) {
        goOn = ChooseDeclarationToSupplement();
    } else {
        // a new declaration takes its header from the payer and year of the window
        ff_dok_link.reset();
        ff_mm = DocumentHeader{};
    }
    if (goOn)
        Generate();

    LockCommandButtons(false);
    // where the declaration went stays shown; a command that wrote nothing leaves the line empty
    window_.SetCaption(Control::lb_action, writtenStatus_);
    window_.SetToolTip(Control::lb_action, writtenTip_);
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

bool MainWindow::ChooseDeclarationToSupplement()
{
    const FileQuestion question{"Pasirinkite papildomą deklaraciją (*.ffdata)", ProgramFile("formos"),
                                "FFDATA (*.ffdata)"};
    ff_dok_link = window_.AskFile(question);
    // a cancelled dialog ends the command: summing the workbook into the rows of an
    // earlier command would count its lines twice
    return ff_dok_link.has_value();
}

void MainWindow::Generate()
{
    GenerationRequest request;
    request.supplement = ff_dok_link;
    request.workbook = lb_dok_link;
    request.format = numberFormat_;
    request.output = programFolder_;
    request.intoProgramFolder = true;
    // the declaration done before, or one edited in the viewer, is never lost unseen
    request.keepEarlier = true;
    request.payer = [this] { return CurrentSelection(); };
    StatusFeedback feedback(window_);
    GenerationOutcome outcome = GenerateDeclaration(request, feedback);
    // the rows read stay for another try; a command that read nothing leaves those before
    if (outcome.rows) {
        Eilutes = std::move(*outcome.rows);
        ff_mm = outcome.header;
    }
    if (outcome.end == GenerationEnd::Written)
        feedback.Flush();
    ShowOutcome(outcome);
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

}  // namespace somvara::desktop
