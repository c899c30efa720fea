#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "declaration/number_format.h"
#include "declaration/row.h"
#include "desktop/front_end.h"
#include "desktop/status_line.h"
#include "ffdata/header.h"

namespace somvara {
class CheckReport;
struct GenerationOutcome;
}  // namespace somvara

namespace somvara::desktop {

// What the main window "Somvara" does, whatever toolkit shows it: payer and year, the
// workbook to read, and the two commands that turn it into formos/GPM312.ffdata in the
// folder it is given, the program's work folder (work_folder.h). The front end calls the
// handlers when the user acts.
class MainWindow {
public:
    MainWindow(std::filesystem::path programFolder, WindowFrontEnd& window);
    ~MainWindow();

    // Fills the year and payer lists and the first state of the controls.
    void FormCreate();
    // Once the window is first shown on the screen: what it must tell at start.
    void FormShow();

    // What the front ends call for every button and list: a click, or the user's choice in a
    // list (never the program's own refills). Controls without a handler are passed over.
    void Clicked(Control control);
    void Changed(Control control);

    void btn_closeClick();
    // Esc presses btn_close, or btn_valyti while a command holds btn_close.
    void EscapePressed();
    // Whether the window may close now, by whatever way; during a command it stays open and
    // the status line says why.
    bool FormCloseQuery();
    void btn_openClick();
    void btn_valytiClick();
    void btn_formosClick();
    void btn_templateClick();
    void lb_copyrightClick();

    void cb_asmuoChange();
    void btn_newClick();
    void btn_koreguotiClick();

    void btn_gpm312Click();
    void btn_papildytiClick();

    // What the window holds besides its visible controls.
    const std::optional<std::filesystem::path>& ChosenWorkbook() const { return lb_dok_link; }
    const std::optional<std::string>& SelectedPayerCode() const { return lb_kodas; }
    const RowLists& Rows() const { return Eilutes; }

private:
    void FillYears();
    void FillPayers(int index);
    void StoreSelectedPayer();
    void SetWorkbook(const std::optional<std::filesystem::path>& path);
    std::filesystem::path WorkbookStartFolder() const;
    void SetEnabled(Control control, bool enabled);

    // The payer dialog, and the question an odd code needs before it is stored.
    std::optional<PayerEntry> AskPayer(const PayerEntry& shown);
    void RunCommand(bool supplement);
    bool ChooseDeclarationToSupplement();
    void Generate();
    void LockCommandButtons(bool locked);
    PayerSelection CurrentSelection() const;

    // what the window says after a command
    void ShowOutcome(const GenerationOutcome& outcome);
    void ShowWritten(const std::filesystem::path& written, const std::string& missingSheets);
    void ReportUnopened(const std::filesystem::path& written);
    // names the file that no program opened and offers its folder
    void ReportUnopenedFile(const std::filesystem::path& file, const std::string& advice);
    void OpenFolderOf(const std::filesystem::path& file);
    // opens a folder in the desktop's file manager, or says it could not and names the folder
    void OpenFolder(const std::filesystem::path& folder);

    // the result window's buttons, for the declaration just written
    class WrittenButtons : public ResultActions {
    public:
        WrittenButtons(MainWindow& window, const GenerationOutcome& outcome);
        void ViewSummary() override;
        void OpenFolder() override;

    private:
        MainWindow& window_;
        const GenerationOutcome& outcome_;
    };
    void ShowError(const std::string& text, const std::string& detail = {});
    std::filesystem::path ProgramFile(const char* relativeName) const;

    std::filesystem::path programFolder_;
    StatusLine statusLine_;
    // the front end, through the status line
    WindowFrontEnd& window_;

    std::vector<std::string> years_;
    std::vector<std::string> payerNames_;
    int selectedPayer_ = -1;
    // false while a command holds the buttons
    bool idle_ = true;

    // full path of the chosen workbook and its file name shown in lb_dok_pav
    std::optional<std::filesystem::path> lb_dok_link;
    std::string lb_dok_pav;
    // the workbook chosen last, also after the choice was cleared: its folder opens next time
    std::optional<std::filesystem::path> lastWorkbook_;
    // company code of the selected payer
    std::optional<std::string> lb_kodas;
    // declaration file being supplemented and the header read from it
    std::optional<std::filesystem::path> ff_dok_link;
    DocumentHeader ff_mm;

    // where the last command wrote the declaration; shown until the next command
    std::string writtenStatus_;
    // the same with the whole path, for its tooltip
    std::string writtenTip_;

    RowLists Eilutes;
    // the user's locale's, read once when the window opens
    const NumberFormat numberFormat_ = LocaleNumberFormat();
};

}  // namespace somvara::desktop
