/*
 * Keeps the payer list on screen, the code in lb_kodas and the stored selection in step with the
 * text file of payers. The commands that change the file write it first, then read it back with
 * FillPayers and last call StoreSelectedPayer, so the setting records an index the refilled list
 * really has. A cancelled dialog or a failed write returns before the list is touched.
 */
#include <QSettings>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/user_dialogs.h"
#include "payers/payer_dialog.h"
#include "payers/payer_file.h"
#include "ui_main_window.h"

namespace somvara {

// The index comes by value because clear() drops the combo box's own selection. A missing or
// unreadable file leaves the list empty.
void Tfrm_export_xml::FillPayers(int index)
{
    ui->cb_asmuo->clear();
    const PayerFile file(FromPath(ProgramFile("asmenys.txt")));
    if (!file.exists())
        return;
    PayerLines contents;
    try {
        contents = file.Read();
    } catch (const PayerFileError& error) {
        ShowError(error.message());
        return;
    }
    // one entry per line, blank lines included, so an entry's index is its line's index
    for (qsizetype i = 0; i < contents.lines.size(); ++i) {
        const PayerFields fields = PayerFile::SplitFields(contents.lines.at(i).text);
        ui->cb_asmuo->addItem(fields.name);
        if (i == index)
            lb_kodas = fields.code;
    }
    // An index outside the new list selects nothing: with 3 entries, 2 is kept while 3 becomes -1.
    ui->cb_asmuo->setCurrentIndex(index >= 0 && index < ui->cb_asmuo->count() ? index : -1);
}

void Tfrm_export_xml::cb_asmuoChange()
{
    FillPayers(ui->cb_asmuo->currentIndex());
    StoreSelectedPayer();
}

void Tfrm_export_xml::StoreSelectedPayer()
{
    SettingsIni->setValue(QStringLiteral("NUSTATYMAI/asmuo"), QString::number(ui->cb_asmuo->currentIndex()));
    // Writes now, so that status() tells about this very write and not an earlier one.
    SettingsIni->sync();
    if (SettingsIni->status() != QSettings::NoError)
        ShowError(QStringLiteral("Nepavyko įrašyti nustatymų į failą %1").arg(SettingsIni->fileName()));
}

void Tfrm_export_xml::btn_newClick()
{
    Tfrm_naujas_xml dialog(this);
    if (dialogs_.RunModal(dialog) != QDialog::Accepted)
        return;
    int added = -1;
    try {
        added = PayerFile(FromPath(ProgramFile("asmenys.txt"))).AddLine(dialog.PayerLine());
    } catch (const PayerFileError& error) {
        ShowError(error.message());
        return;
    }
    FillPayers(added);
    StoreSelectedPayer();
}

void Tfrm_export_xml::btn_koreguotiClick()
{
    const int selected = ui->cb_asmuo->currentIndex();
    if (selected < 0)
        return;
    // Taken before the dialog opens: ReplaceLine gets what the user saw along with the line's
    // index, to compare with the file. An absent code stays absent here, though the dialog shows
    // it as empty text.
    const PayerFields shown{ui->cb_asmuo->currentText(), lb_kodas};
    Tfrm_naujas_xml dialog(this);
    dialog.SetPayer(shown.name, shown.code.value_or(QString()));
    if (dialogs_.RunModal(dialog) != QDialog::Accepted)
        return;
    EditResult edit;
    try {
        edit = PayerFile(FromPath(ProgramFile("asmenys.txt"))).ReplaceLine(selected, shown, dialog.PayerLine());
    } catch (const PayerFileError& error) {
        ShowError(error.message());
        return;
    }
    FillPayers(edit.index);
    StoreSelectedPayer();
    // the file changed behind the window: the line at that place holds another payer now
    if (!edit.replaced)
        dialogs_.ShowMessage(this, MessageKind::Information,
                             QStringLiteral("Mokėtojų sąrašas pasikeitė. Sąrašas atnaujintas – pakartokite veiksmą."));
}

}  // namespace somvara
