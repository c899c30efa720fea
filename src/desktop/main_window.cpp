#include "desktop/main_window.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "declaration/text.h"
#include "declaration/path_text.h"
#include "desktop/program_folder.h"
#include "desktop/settings_file.h"
#include "ffdata/atomic_file.h"

namespace somvara::desktop {

namespace {

constexpr int kFirstTaxYear = 2020;

int CurrentYear()
{
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<int>(today.year());
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path programFolder, WindowFrontEnd& window)
    : programFolder_(std::move(programFolder)), statusLine_(window, idle_), window_(statusLine_)
{
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate()
{
    FillYears();
    // a missing file, section or key, or a value that is no integer, gives the first payer
    const std::optional<std::string> stored = SettingsFile(ProgramFile("_nustatymai.ini")).Read("NUSTATYMAI", "asmuo");
    int index = 0;
    if (stored) {
        const std::string_view text = Trim(*stored);
        int parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size())
            index = parsed;
    }
    FillPayers(index);
    window_.SetCaption(Control::lb_action, "");
    for (const Control always : {Control::btn_new, Control::btn_template, Control::btn_valyti})
        SetEnabled(always, true);
    LockCommandButtons(false);
    SetWorkbook(std::nullopt);
}

void MainWindow::FormShow()
{
    // a copy under a folder the user cannot write still shows and reads everything, once told so,
    // over the window it speaks of
    if (!CanWriteIn(programFolder_))
        window_.ShowMessage(Message{MessageKind::Warning, ReadOnlyFolderWarning(programFolder_), {}, {}, {}});
}

void MainWindow::FillYears()
{
    // every year from the first supported one to the current; the year being declared is the previous one
    const int currentYear = std::max(CurrentYear(), kFirstTaxYear);
    years_.clear();
    for (int year = kFirstTaxYear; year <= currentYear; ++year)
        years_.push_back(std::to_string(year));
    const int count = static_cast<int>(years_.size());
    window_.FillList(Control::dt_metai, years_, count > 1 ? count - 2 : 0);
}

std::filesystem::path MainWindow::ProgramFile(const char* relativeName) const { return programFolder_ / relativeName; }

void MainWindow::SetEnabled(Control control, bool enabled) { window_.SetEnabled(control, enabled); }

void MainWindow::Clicked(Control control)
{
    switch (control) {
    case Control::btn_new: btn_newClick(); break;
    case Control::btn_koreguoti: btn_koreguotiClick(); break;
    case Control::btn_open: btn_openClick(); break;
    case Control::btn_valyti: btn_valytiClick(); break;
    case Control::btn_gpm312: btn_gpm312Click(); break;
    case Control::btn_papildyti: btn_papildytiClick(); break;
    case Control::btn_formos: btn_formosClick(); break;
    case Control::btn_template: btn_templateClick(); break;
    case Control::btn_close: btn_closeClick(); break;
    default: break;
    }
}

void MainWindow::Changed(Control control)
{
    // the year's list shares the payer list's handler
    if (control == Control::cb_asmuo || control == Control::dt_metai)
        cb_asmuoChange();
}

void MainWindow::btn_closeClick() { window_.CloseWindow(); }

void MainWindow::EscapePressed()
{
    if (idle_)
        btn_closeClick();
    else
        btn_valytiClick();
}

bool MainWindow::FormCloseQuery()
{
    // the command would go on writing with no window to show what became of it
    if (!idle_)
        statusLine_.ShowCloseRefused();
    return idle_;
}

void MainWindow::btn_openClick()
{
    const FileQuestion question{"Pasirinkite užpildytą GPM312 šabloną", WorkbookStartFolder(),
                                "XLS, XLSX, ODS (*.xls *.xlsx *.ods)"};
    SetWorkbook(window_.AskFile(question));
}

std::filesystem::path MainWindow::WorkbookStartFolder() const
{
    if (lastWorkbook_)
        return lastWorkbook_->parent_path();
    return ProgramFile("sablonas");
}

void MainWindow::btn_valytiClick() { SetWorkbook(std::nullopt); }

void MainWindow::SetWorkbook(const std::optional<std::filesystem::path>& path)
{
    // what the last command wrote belongs to the workbook it read, not to the next one;
    // during a command the line shows its progress and stays
    if (idle_ && path != lb_dok_link) {
        writtenStatus_.clear();
        writtenTip_.clear();
        window_.SetCaption(Control::lb_action, "");
        window_.SetToolTip(Control::lb_action, "");
    }
    lb_dok_link = path;
    if (path)
        lastWorkbook_ = path;
    lb_dok_pav = path ? Utf8Path(path->filename()) : "Dokumentas nepasirinktas";
    window_.SetCaption(Control::lb_dok_pav, lb_dok_pav);
    // the generation buttons follow the workbook choice, unless a command holds them
    const bool enabled = path.has_value() && idle_;
    SetEnabled(Control::btn_gpm312, enabled);
    SetEnabled(Control::btn_papildyti, enabled);
}

void MainWindow::btn_formosClick()
{
    const std::filesystem::path folder = ProgramFile("formos");
    try {
        CreateFolder(folder);
    } catch (const std::exception&) {
        // the message of the folder not opened says what is wrong with it
    }
    OpenFolder(folder);
}

void MainWindow::btn_templateClick() { OpenFolder(ProgramFile("sablonas")); }

void MainWindow::lb_copyrightClick() { window_.OpenWebPage(SOMVARA_MAKER_URL); }

}  // namespace somvara::desktop
