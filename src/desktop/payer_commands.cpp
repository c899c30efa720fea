/*
 * Keeps the payer list on screen, the selected payer and the stored choice in step with the payer
 * file. Adding and editing follow one path: AskPayer gets an entry, PayerFile changes the file and
 * returns the line's new index, FillPayers reads the file again and selects that index, and
 * StoreSelectedPayer saves it. FillPayers has to run before StoreSelectedPayer, because it sets
 * the selectedPayer_ that is written.
 */
#include "desktop/main_window.h"
#include "declaration/path_text.h"
#include "desktop/payer_dialog_rules.h"
#include "desktop/payer_file.h"
#include "desktop/settings_file.h"
#include "declaration/write_error.h"
#include "generation/outcome_text.h"

namespace somvara::desktop {

// An index that matches no line, such as -1 or one past the end, leaves selectedPayer_ at -1 and
// the edit button off. A file that is absent or cannot be read gives an empty list.
void MainWindow::FillPayers(int index)
{
    payerNames_.clear();
    selectedPayer_ = -1;
    const PayerFile file(ProgramFile("asmenys.txt"));
    PayerLines contents;
    if (file.exists()) {
        try {
            contents = file.Read();
        } catch (const PayerFileError& error) {
            ShowError(error.what());
        }
    }
    // one entry per line, blank lines included, so an entry's index is its line's index
    for (std::size_t i = 0; i < contents.lines.size(); ++i) {
        PayerFields fields = PayerFile::SplitFields(contents.lines[i].text);
        payerNames_.push_back(std::move(fields.name));
        if (static_cast<int>(i) == index) {
            lb_kodas = std::move(fields.code);
            selectedPayer_ = index;
        }
    }
    window_.FillList(Control::cb_asmuo, payerNames_, selectedPayer_);
    // editing needs a payer to edit
    SetEnabled(Control::btn_koreguoti, selectedPayer_ >= 0);
}

void MainWindow::cb_asmuoChange()
{
    FillPayers(window_.SelectedIndex(Control::cb_asmuo));
    StoreSelectedPayer();
}

void MainWindow::StoreSelectedPayer()
{
    const SettingsFile settings(ProgramFile("_nustatymai.ini"));
    try {
        // With nothing selected this writes "-1", which FormCreate parses as an integer and passes
        // to FillPayers, so the next start selects nobody either.
        settings.Write("NUSTATYMAI", "asmuo", std::to_string(selectedPayer_));
    } catch (const Error& error) {  // also a file another program holds
        ShowError("Nepavyko įrašyti nustatymų į failą " + Utf8Path(settings.path()),
                  WithTechnical(error.reason(), error.technical()));
    }
}

std::optional<PayerEntry> MainWindow::AskPayer(const PayerEntry& shown)
{
    // An empty result means the dialog was cancelled, at the first showing or a later one, and
    // ends the loop. On a refused question the dialog opens again with what was entered, so
    // nothing has to be retyped.
    std::optional<PayerEntry> entered = window_.AskPayer(shown);
    // an odd code is stored only once the user says it is meant; otherwise back to the dialog
    while (entered) {
        const std::string question = payer_dialog::CodeQuestion(entered->code);
        if (question.empty())
            break;
        const Message ask{MessageKind::Warning,
                          question,
                          "Spauskite „Įrašyti“, jei kodas teisingas; kitaip grįšite jo pataisyti.",
                          {},
                          payer_dialog::kStoreAnyway};
        if (window_.ShowMessage(ask))
            break;
        entered = window_.AskPayer(*entered);
    }
    return entered;
}

void MainWindow::btn_newClick()
{
    const std::optional<PayerEntry> entered = AskPayer({});
    if (!entered)
        return;
    int added = -1;
    try {
        added = PayerFile(ProgramFile("asmenys.txt")).AddLine(payer_dialog::FileLine(*entered));
    } catch (const PayerFileError& error) {
        ShowError(error.what());
        return;
    }
    FillPayers(added);
    StoreSelectedPayer();
}

void MainWindow::btn_koreguotiClick()
{
    const int selected = selectedPayer_;
    if (selected < 0)
        return;
    // Holds the fields as SplitFields gave them, with a missing code kept apart from an empty one.
    // ReplaceLine compares them with the line in the file, so the empty text put in for the dialog
    // must not replace lb_kodas here.
    const PayerFields shown{payerNames_[static_cast<std::size_t>(selected)], lb_kodas};
    const std::optional<PayerEntry> entered = AskPayer({shown.name, shown.code.value_or("")});
    if (!entered)
        return;
    EditResult edit;
    try {
        edit = PayerFile(ProgramFile("asmenys.txt")).ReplaceLine(selected, shown, payer_dialog::FileLine(*entered));
    } catch (const PayerFileError& error) {
        ShowError(error.what());
        return;
    }
    // Runs also when nothing was replaced: edit.index is then the place where the shown payer was
    // found, or -1 if it is gone.
    FillPayers(edit.index);
    StoreSelectedPayer();
    // the file changed behind the window: the line at that place holds another payer now
    if (!edit.replaced)
        window_.ShowMessage(Message{MessageKind::Information,
                                    "Mokėtojų sąrašas pasikeitė. Sąrašas atnaujintas – pakartokite veiksmą.",
                                    {},
                                    {},
                                    {}});
}

}  // namespace somvara::desktop
