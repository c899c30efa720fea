#include "cli/cli.h"

#include <exception>

#include "cli/command_line.h"
#include "cli/terminal_progress.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/import.h"

namespace somvara {
namespace {

int FileError(std::ostream& err, const std::string& fileName, const std::exception& error)
{
    err << "Blogai užpildytas failas " << fileName << '\n' << error.what() << '\n';
    return kExitFileError;
}

int Generate(const GenerateOptions& options, std::ostream& err, bool showProgress)
{
    const NumberFormat format =
        options.decimalSeparator ? NumberFormat{*options.decimalSeparator} : ProcessNumberFormat();
    const std::string workbookName = options.workbook.filename().string();
    RowLists lists;
    DocumentHeader header;
    TerminalProgress progress(err, showProgress);

    if (options.supplement) {
        try {
            ImportFFData(*options.supplement, lists, header);
        } catch (const std::exception& e) {
            return FileError(err, options.supplement->filename().string(), e);
        }
    }

    ExcelApp excel(format);
    try {
        excel.CreateApplication();
        excel.OpenWorkbook(options.workbook);
        ReadWorkbookSheets(excel, lists, !options.supplement, format,
                           [&](int line) { progress.Show("Patikriname įrašus: ", static_cast<std::size_t>(line), ""); });
        excel.QuitApplication();
    } catch (const std::exception& e) {
        progress.Clear();
        return FileError(err, workbookName, e);
    }
    progress.Clear();

    if (lists.EilutesL.empty() && lists.EilutesU.empty()) {
        err << '"' << workbookName << "\" faile įrašų nerasta.\n";
        return kExitNoRows;
    }

    const PayerSelection selection{options.payerName, options.payerCode, options.year};
    ExportProgress exportProgress;
    exportProgress.rowWritten = [&](std::size_t row) { progress.Show("Eksportuojame ", row, " įrašą"); };
    try {
        WriteDeclarationFile(options.output, lists, selection, header, exportProgress);
    } catch (const std::exception& e) {
        progress.Clear();
        return FileError(err, workbookName, e);
    }
    return kExitWritten;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    CommandLine command;
    try {
        command = ParseCommandLine(args);
    } catch (const UsageError& e) {
        err << "somvara-cli: " << e.what() << "\n"
            << "Naudokite / see: somvara-cli --help\n";
        return kExitUsage;
    }
    if (command.help) {
        out << kHelpText;
        return kExitWritten;
    }
    return Generate(command.generate, err, showProgress);
}

}  // namespace somvara
