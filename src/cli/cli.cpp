#include "cli/cli.h"

#include <sys/stat.h>

#include <exception>

#include "cli/command_line.h"
#include "cli/terminal_progress.h"
#include "declaration/write_error.h"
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

int WriteFailure(std::ostream& err, const WriteError& error)
{
    err << "Nepavyko įrašyti failo " << error.place().file << '\n' << error.reason() << '\n';
    return kExitFileError;
}

// Same file by identity, whatever the spelling or the links leading to it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Writing the declaration over one of the inputs would destroy it.
void RefuseOutputOverAnInput(const GenerateOptions& options)
{
    if (SameFile(options.output, options.workbook))
        throw UsageError("rezultatas sutampa su darbaknyge (the output is the workbook): " + options.output.string());
    if (options.supplement && SameFile(options.output, *options.supplement))
        throw UsageError("rezultatas sutampa su papildoma deklaracija (the output is the supplemented file): " +
                         options.output.string());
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
    } catch (const WriteError& e) {
        progress.Clear();
        return WriteFailure(err, e);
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
        if (!command.help)
            RefuseOutputOverAnInput(command.generate);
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
