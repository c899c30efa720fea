#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "declaration/row.h"
#include "ffdata/header.h"

class QSettings;

namespace Ui {
class frm_export_xml;
}

namespace somvara {

class DesktopShell;
class ExcelApp;
class CheckReport;
class StatusFeedback;
class UserDialogs;

// The main window: payer and year, the workbook to read, and the two commands that
// turn it into formos/GPM312.ffdata in the program folder.
class Tfrm_export_xml : public QWidget {
    Q_OBJECT

public:
    Tfrm_export_xml(std::filesystem::path programFolder, UserDialogs& dialogs, DesktopShell& shell,
                    QWidget* parent = nullptr);
    ~Tfrm_export_xml() override;

    // Writes the declaration of the rows held, shows the warnings of `check` and asks the
    // desktop to open it.
    void Export2XML(StatusFeedback& feedback, const CheckReport* check = nullptr);

    // What the window holds besides its visible controls.
    const std::optional<QString>& ChosenWorkbook() const { return lb_dok_link; }
    const std::optional<QString>& SelectedPayerCode() const { return lb_kodas; }
    const RowLists& Rows() const { return Eilutes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FillYears();

    // start-up and simple commands
    void btn_closeClick();
    void btn_openClick();
    void btn_valytiClick();
    void btn_formosClick();
    void btn_templateClick();
    void lb_copyrightClick();
    void lb_copyrightMouseMove();
    void lb_copyrightMouseLeave();
    void SetWorkbook(const std::optional<QString>& path);
    QString WorkbookStartFolder() const;

    // payers
    void FillPayers(int index);
    void cb_asmuoChange();
    void btn_newClick();
    void btn_koreguotiClick();
    void StoreSelectedPayer();
    void UpdatePayerButtons();

    // generation commands
    void btn_gpm312Click();
    void btn_papildytiClick();
    void RunCommand(bool supplement);
    bool ReadDeclarationToSupplement();
    void GenerateFromWorkbook(bool emptyListsFirst);
    void LockCommandButtons(bool locked);
    PayerSelection CurrentSelection() const;

    // what the user is told after a declaration is written
    void ShowWritten(const std::filesystem::path& written);
    void ShowCheckWarnings(const CheckReport& check);
    void ReportUnopened(const std::filesystem::path& written);

    void ShowError(const QString& text, const QString& detail = {});
    std::filesystem::path ProgramFile(const char* relativeName) const;

    std::unique_ptr<Ui::frm_export_xml> ui;
    std::filesystem::path programFolder_;
    UserDialogs& dialogs_;
    DesktopShell& shell_;
    std::unique_ptr<QSettings> SettingsIni;

    // full path of the chosen workbook
    std::optional<QString> lb_dok_link;
    // the workbook chosen last, also after the choice was cleared: its folder opens next time
    std::optional<QString> lastWorkbook_;
    // company code of the selected payer
    std::optional<QString> lb_kodas;
    // declaration file being supplemented and the header read from it
    std::optional<QString> ff_dok_link;
    DocumentHeader ff_mm;

    // where the last command wrote the declaration; shown until the next command
    QString writtenStatus_;

    RowLists Eilutes;
    std::unique_ptr<ExcelApp> excelApp_;
    // the user's locale's, read once when the window opens
    const NumberFormat numberFormat_ = LocaleNumberFormat();
};

}  // namespace somvara
