#include "cli/cli.h"

#include <exception>

#include "cli/command_line.h"
#include "cli/findings_text.h"
#include "cli/terminal_progress.h"
#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/cell_listing.h"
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
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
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

// How many warnings generate shows; check shows them all.
constexpr std::size_t kWarningsShown = 5;

NumberFormat FormatOf(const GenerateOptions& options)
{
    return options.decimalSeparator ? NumberFormat{*options.decimalSeparator} : LocaleNumberFormat();
}

// Reads (and checks) both sheets of the workbook into the lists.
void ReadWorkbook(const GenerateOptions& options, NumberFormat format, RowLists& lists, TerminalProgress& progress,
                  CheckReport& report)
{
    OpenedWorkbook workbook(options.workbook, format);
    ReadWorkbookSheets(
        workbook, lists, !options.supplement, format,
        [&](int line) { progress.Show("Patikriname įrašus: ", static_cast<std::size_t>(line), ""); }, &report);
}

int Check(const GenerateOptions& options, std::ostream& out, std::ostream& err, bool showProgress)
{
    RowLists lists;
    CheckReport report;
    TerminalProgress progress(err, showProgress);
    try {
        ReadWorkbook(options, FormatOf(options), lists, progress, report);
    } catch (const std::exception& e) {
        progress.Clear();
        return FileError(err, options.workbook.filename().string(), e);
    }
    progress.Clear();
    PrintCheck(report, out);
    return report.warnings() > 0 ? kExitWarnings : kExitWritten;
}

// Backslash, TAB, CR and LF written as escapes, so that each cell stays one line of three fields.
void WriteEscaped(std::ostream& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '\\': out << "\\\\"; break;
        case '\t': out << "\\t"; break;
        case '\r': out << "\\r"; break;
        case '\n': out << "\\n"; break;
        default: out << c; break;
        }
    }
}

int Cells(const GenerateOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        const auto workbook = OpenWorkbookFile(options.workbook, FormatOf(options));
        ListCells(*workbook, options.sheet, [&](const ListedCell& cell) {
            WriteEscaped(out, cell.sheet);
            out << '\t' << CellReference(cell) << '\t';
            WriteEscaped(out, cell.text);
            out << '\n';
        });
    } catch (const std::exception& e) {
        out.flush();  // the cells listed before the damage come before its message
        return FileError(err, options.workbook.filename().string(), e);
    }
    return kExitWritten;
}

int Generate(const GenerateOptions& options, std::ostream& err, bool showProgress)
{
    const NumberFormat format = FormatOf(options);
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

    CheckReport report;
    try {
        ReadWorkbook(options, format, lists, progress, report);
    } catch (const std::exception& e) {
        progress.Clear();
        return FileError(err, workbookName, e);
    }
    progress.Clear();
    PrintWarningSummary(report, err, kWarningsShown);
    if (report.warnings() > 0) {
        std::string checkCommand = "somvara-cli check " + options.workbook.string();
        if (options.decimalSeparator)
            checkCommand += std::string(" --decimal-separator ") + *options.decimalSeparator;
        if (options.strict) {
            err << "Deklaracija neįrašyta: su --strict įspėjimai neleidžiami. Visus parodo: " << checkCommand << '\n';
            return kExitWarnings;
        }
        err << "Visus parodo: " << checkCommand << '\n';
    }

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
        if (!command.help && command.command == Command::Generate)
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
    if (command.command == Command::Check)
        return Check(command.generate, out, err, showProgress);
    if (command.command == Command::Cells)
        return Cells(command.generate, out, err);
    return Generate(command.generate, err, showProgress);
}

}  // namespace somvara
