#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/status_feedback.h"
#include "app/user_dialogs.h"
#include "declaration/number_format.h"
#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "ui_main_window.h"
#include "workbook/check_report.h"
#include "workbook/excel_app.h"
#include "workbook/import.h"

namespace somvara {

namespace {

const QString kBadFile = QStringLiteral("Blogai užpildytas failas ");
const QString kNotWritten = QStringLiteral("Nepavyko įrašyti failo ");

}  // namespace

void Tfrm_export_xml::btn_gpm312Click() { RunCommand(false); }

void Tfrm_export_xml::btn_papildytiClick() { RunCommand(true); }

void Tfrm_export_xml::RunCommand(bool supplement)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
            ShowError(QStringLiteral("Excel dokumentas nepasirinktas"));
        else
            GenerateFromWorkbook(!supplement);
    }

    LockCommandButtons(false);
    // where the declaration went stays shown; a command that wrote nothing leaves the line empty
    ui->lb_action->setText(writtenStatus_);
    ui->lb_action->setToolTip(writtenStatus_);
    ui->ProgressBar1->setValue(0);
    QApplication::restoreOverrideCursor();
    if (excelApp_) {
        try {
            excelApp_->QuitApplication();
        } catch (const std::exception&) {
            // the workbook may never have been opened; nothing is left to close then
        }
    }
}

void Tfrm_export_xml::LockCommandButtons(bool locked)
{
    ui->btn_open->setEnabled(!locked);
    // the generation buttons follow the workbook choice, which Esc may have cleared meanwhile
    ui->btn_gpm312->setEnabled(!locked && lb_dok_link.has_value());
    ui->btn_papildyti->setEnabled(!locked && lb_dok_link.has_value());
    ui->btn_formos->setEnabled(!locked);
    ui->btn_close->setEnabled(!locked);
}

bool Tfrm_export_xml::ReadDeclarationToSupplement()
{
    const FileQuestion question{QStringLiteral("Pasirinkite papildomą deklaraciją (*.ffdata)"),
                                FromPath(ProgramFile("formos")), QStringLiteral("FFDATA (*.ffdata)")};
    ff_dok_link = dialogs_.ChooseOpenFile(this, question);
    // a cancelled dialog ends the command: summing the workbook into the rows of an
    // earlier command would count its lines twice
    if (!ff_dok_link)
        return false;
    RowLists read;
    DocumentHeader header;
    try {
        ImportFFData(ToPath(*ff_dok_link), read, header);
    } catch (const std::exception& error) {
        ShowError(kBadFile + QFileInfo(*ff_dok_link).fileName(), QString::fromStdString(error.what()));
        return false;
    }
    Eilutes = std::move(read);
    ff_mm = std::move(header);
    return true;
}

void Tfrm_export_xml::GenerateFromWorkbook(bool emptyListsFirst)
{
    StatusFeedback feedback(*ui->lb_action, *ui->ProgressBar1);
    CheckReport check;
    try {
        ui->lb_action->setText(QStringLiteral("Atidarome failą"));
        const NumberFormat format = numberFormat_;
        excelApp_ = std::make_unique<ExcelApp>(format);
        excelApp_->CreateApplication();
        excelApp_->OpenWorkbook(ToPath(*lb_dok_link));
        feedback.Show(QStringLiteral("Patikrinimas"));

        ReadWorkbookSheets(
            *excelApp_, Eilutes, emptyListsFirst, format,
            [&feedback](int lineNumber) { feedback.LineRead(lineNumber); }, &check);
        feedback.Flush();

        if (!Eilutes.EilutesL.empty() || !Eilutes.EilutesU.empty()) {
            Export2XML(feedback, &check);
        } else {
            dialogs_.ShowMessage(this, MessageKind::Information,
                                 u'"' + ui->lb_dok_pav->text() + QStringLiteral("\" faile įrašų nerasta."));
        }
    } catch (const WriteError& error) {
        // the workbook was read fine: name the file that could not be written
        ShowError(kNotWritten + QString::fromStdString(error.place().file), QString::fromStdString(error.reason()));
    } catch (const std::exception& error) {
        ShowError(kBadFile + ui->lb_dok_pav->text(), QString::fromStdString(error.what()));
    }
}

PayerSelection Tfrm_export_xml::CurrentSelection() const
{
    PayerSelection selection;
    const bool payerSelected = ui->cb_asmuo->currentIndex() >= 0;
    if (payerSelected) {
        selection.payerName = ui->cb_asmuo->currentText().toStdString();
        if (lb_kodas)
            selection.payerCode = lb_kodas->toStdString();
    }
    selection.year = ui->dt_metai->currentText().toStdString();
    return selection;
}

void Tfrm_export_xml::Export2XML(StatusFeedback& feedback, const CheckReport* check)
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
    if (!shell_.Open(QUrl::fromLocalFile(FromPath(written))))
        ReportUnopened(written);
}

}  // namespace somvara
