/*
 * Carries one command line from its arguments to an exit code. RunCli parses the arguments,
 * refuses a generation whose paths collide, and hands the options to the function of the chosen
 * command. Listings, reports and summary text go to out, while messages and the progress line go
 * to err, so out can be redirected by itself. The progress line shares err with the messages and
 * is therefore cleared before they are printed. Check, Cells and Summary turn a failed read into a
 * message through FileError, whereas Generate reads its failures from the outcome it gets back.
 */
#include "cli/cli.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>

#include "cli/command_line.h"
#include "cli/findings_text.h"
#include "cli/shell_word.h"
#include "cli/terminal_progress.h"
#include "declaration/path_text.h"
#include "declaration/write_error.h"
#include "generation/generation.h"
#include "generation/outcome_text.h"
#include "workbook/bounded_texts.h"
#include "summary/summary_page.h"
#include "summary/summary_text.h"
#include "workbook/cell_listing.h"

namespace somvara {
namespace {

// A file in use gets a message of its own; other errors get a general line followed by the detail
// and its technical part. The exit code is returned so that a handler can pass it straight on.
int FileError(std::ostream& err, const std::filesystem::path& file, const std::exception& error)
{
    const std::string name = Utf8Path(file.filename());
    if (dynamic_cast<const FileInUseError*>(&error) != nullptr)
        err << FileInUseText(name) << '\n';
    else
        err << UnreadableFileText(name) << '\n'
            << WithTechnical(FailureDetail(error, ReadingText(name)), FailureTechnical(error)) << '\n';
    return kExitFileError;
}

// A detail under a message, each of its lines ended; nothing for none.
std::string Lines(const std::string& detail) { return detail.empty() ? std::string() : detail + '\n'; }

// Same file by identity, whatever the spelling or the links leading to it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    // The overload with an error code does not throw. A path that does not exist yet sets the
    // error and counts as different, so a new output file passes.
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Writing the declaration over one of the inputs would destroy it.
void RefuseOutputOverAnInput(const GenerateOptions& options)
{
    if (SameFile(options.output, options.workbook))
        throw UsageError("rezultatas sutampa su darbaknyge: " + options.output.string());
    if (options.supplement && SameFile(options.output, *options.supplement))
        throw UsageError("rezultatas sutampa su papildoma deklaracija: " + options.output.string());
    if (!options.summaryPage)
        return;
    const std::filesystem::path& page = *options.summaryPage;
    const bool overInput =
        SameFile(page, options.workbook) || (options.supplement && SameFile(page, *options.supplement));
    // Two outputs that do not exist yet cannot be compared by identity, so their normalised
    // spellings are compared too: "a/./b" and "a/b" are caught that way. SameFile covers existing
    // files reached by different paths.
    if (overInput || page.lexically_normal() == options.output.lexically_normal() || SameFile(page, options.output))
        throw UsageError("santrauka sutampa su kitu failu: " + page.string());
}

// How many warnings generate shows; check shows them all.
constexpr std::size_t kWarningsShown = 5;

NumberFormat FormatOf(const GenerateOptions& options)
{
    // A separator given on the command line wins over the one of the locale.
    return options.decimalSeparator ? NumberFormat{*options.decimalSeparator} : LocaleNumberFormat();
}

void ShowLineRead(TerminalProgress& progress, int lineNumber)
{
    progress.Show(LineReadText, static_cast<std::size_t>(lineNumber));
}

int Check(const GenerateOptions& options, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Declared outside the try block so that the handler can also clear the line before it prints.
    TerminalProgress progress(err, showProgress);
    CheckReport report;
    try {
        report = CheckWorkbook(options.workbook, FormatOf(options),
                               [&progress](int lineNumber) { ShowLineRead(progress, lineNumber); });
    } catch (const std::exception& e) {
        progress.Clear();
        return FileError(err, options.workbook, e);
    }
    progress.Clear();
    PrintCheck(report, out);
    // Warnings give an exit code of their own although the check itself succeeded, so a script can
    // tell the two results apart.
    return report.warnings() > 0 ? kExitWarnings : kExitWritten;
}

// Backslash, TAB, CR and LF written as escapes, so that each cell stays one line of three fields.
void AppendEscaped(std::string& line, std::string_view text)
{
    // Copies the plain run before each special character, then its escape, and cuts both off the
    // text. For "a", TAB, "b" the loop appends "a" and "\t" written as two characters, and the "b"
    // is appended after the loop.
    for (std::size_t special = text.find_first_of("\\\t\r\n"); special != std::string_view::npos;
         special = text.find_first_of("\\\t\r\n")) {
        line.append(text.substr(0, special));
        const char c = text[special];
        text.remove_prefix(special + 1);
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\r': line += "\\r"; break;
        // The search stops at four characters, so what is left here is LF.
        default: line += "\\n"; break;
        }
    }
    line.append(text);
}

// Bytes of the file, 0 when they cannot be known.
std::uint64_t FileBytes(const std::filesystem::path& file)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    // On failure file_size returns the largest value of its type, which would make the bound
    // meaningless, hence the 0.
    return error ? 0 : bytes;
}

int Cells(const GenerateOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        const auto workbook = OpenWorkbookFile(options.workbook, FormatOf(options));
        // cells sharing one long text would list far more than any workbook of this size holds
        const std::uint64_t fileBytes = FileBytes(options.workbook);
        const std::uint64_t bound = kCellListingBound.BytesFor(fileBytes);
        std::uint64_t written = 0;
        std::string line;
        // The callback reuses one string for the cells, so it has to be emptied at the start of
        // each call.
        ListCells(*workbook, options.sheet, [&](const ListedCell& cell) {
            line.clear();
            AppendEscaped(line, cell.sheet);
            // These two tabs are the field separators. Tabs inside the sheet name and the text are
            // escaped, so a reader can split the line at the raw ones.
            line += '\t' + CellReference(cell) + '\t';
            AppendEscaped(line, cell.text);
            line += '\n';
            // Tested before the line is printed, so the output stays within the bound: with a
            // bound of 100 and 90 bytes written, a line of 11 is refused whole. The exception
            // leaves ListCells and ends in the handler below.
            if (written + line.size() > bound)
                throw ReadError(ReadErrorKind::TooLarge,
                                "the listing would take more than " + kCellListingBound.Describe(fileBytes),
                                {options.workbook.string(), cell.sheet, CellReference(cell)});
            written += line.size();
            out << line;
        });
    } catch (const std::exception& e) {
        out.flush();  // the cells listed before the damage come before its message
        return FileError(err, options.workbook, e);
    }
    return kExitWritten;
}

// Builds a command the user can paste into a shell. The separator is repeated when it was given,
// because without it the check would fall back to the locale and might read the numbers
// differently.
std::string CheckCommand(const GenerateOptions& options)
{
    std::string command = "somvara-cli check " + ShellWord(Utf8Path(options.workbook));
    if (options.decimalSeparator)
        command += std::string(" --decimal-separator ") + *options.decimalSeparator;
    return command;
}

// The terminal's side of a generation: the line counts while it reads and writes, and the
// check's warnings before anything is written.
class TerminalFeedback : public GenerationFeedback {
public:
    // Options and stream are kept by reference, so they must live as long as this object.
    TerminalFeedback(const GenerateOptions& options, std::ostream& err, bool showProgress)
        : options_(options), err_(err), progress_(err, showProgress)
    {
    }

    void LineRead(int lineNumber) override { ShowLineRead(progress_, lineNumber); }

    void Checked(const CheckReport& check) override
    {
        // The count of lines read may still be on the terminal when the check reports, so it goes
        // before the warnings are printed.
        progress_.Clear();
        PrintWarningSummary(check, err_, kWarningsShown);
        // with --strict the refusal says where to see them all
        if (check.warnings() > 0 && !options_.strict)
            err_ << "Visus parodo: " << CheckCommand(options_) << '\n';
    }

    void RowWritten(std::size_t rowNumber) override { progress_.Show(RowWrittenText, rowNumber); }

    // For the caller, once the generation has returned and the last row count may still be
    // showing.
    void Clear() { progress_.Clear(); }

private:
    const GenerateOptions& options_;
    std::ostream& err_;
    TerminalProgress progress_;
};

int Generate(const GenerateOptions& options, std::ostream& err, bool showProgress)
{
    GenerationRequest request;
    request.supplement = options.supplement;
    request.workbook = options.workbook;
    request.format = FormatOf(options);
    request.output = options.output;
    request.refuseWarnings = options.strict;
    request.summaryPage = options.summaryPage;
    request.keepEarlier = options.keepPrevious;
    // The payer is passed as a function that builds the selection when called. It refers to
    // options, which outlive the call to GenerateDeclaration.
    request.payer = [&options] { return PayerSelection{options.payerName, options.payerCode, options.year}; };
    TerminalFeedback feedback(options, err, showProgress);
    const GenerationOutcome outcome = GenerateDeclaration(request, feedback);
    feedback.Clear();

    // An error is looked at first, then the ends that gave no declaration, each with its message
    // and exit code. What follows them can take the declaration as written.
    if (outcome.error) {
        err << ErrorText(*outcome.error) << '\n' << Lines(ErrorDetail(*outcome.error));
        return kExitFileError;
    }
    if (outcome.end == GenerationEnd::WarningsRefused) {
        err << "Deklaracija neįrašyta: su --strict įspėjimai neleidžiami. Visus parodo: " << CheckCommand(options)
            << '\n';
        return kExitWarnings;
    }
    if (outcome.end == GenerationEnd::OtherPayer) {
        // An empty selection stands in when the outcome carries none.
        err << OtherPayerText(outcome.header, outcome.selection.value_or(PayerSelection{})) << '\n';
        return kExitUsage;
    }
    if (outcome.end == GenerationEnd::NoRows) {
        err << NoRowsText(Utf8Path(options.workbook.filename())) << '\n';
        // The reason is printed just when there is one, so no blank line appears without it.
        if (const std::string reason = NoRowsReason(outcome); !reason.empty())
            err << reason << '\n';
        return kExitNoRows;
    }
    if (outcome.kept)
        err << KeptFileText(Utf8Path(*outcome.kept)) << '\n';
    // a declaration of one sheet only says which sheet gave none
    if (const std::string missing = MissingSheetsText(outcome.missingSheets); !missing.empty())
        err << "Pastaba: " << missing << (outcome.missingSheets.size() == 1 ? ", jo" : ", jų")
            << " eilučių deklaracijoje nėra.\n";
    // Looked at last, so the notes on the kept file and the missing sheets are printed even when
    // the summary failed.
    if (outcome.summaryError) {
        err << ErrorText(*outcome.summaryError) << '\n' << Lines(ErrorDetail(*outcome.summaryError));
        return kExitFileError;
    }
    return kExitWritten;
}

// The page goes where -o says, else beside the declaration unless only the text is asked for.
int Summary(const GenerateOptions& options, std::ostream& out, std::ostream& err)
{
    // For this command the workbook option holds the path of the declaration.
    const std::filesystem::path& declaration = options.workbook;
    DeclarationSummary summary;
    try {
        summary = SummarizeDocument(declaration);
    } catch (const std::exception& e) {
        return FileError(err, declaration, e);
    }
    summary.inputs.declaration = Utf8Path(declaration);
    std::optional<std::filesystem::path> page = options.summaryPage;
    // With --text and no page path the page stays unset and no file is written; with both, the
    // page and the text are produced.
    if (!page && !options.text)
        page = SummaryPageBeside(declaration);
    if (page) {
        // Writing the page over the declaration would destroy the file it was made from. A page
        // that does not exist yet passes.
        if (SameFile(*page, declaration)) {
            err << "somvara-cli: santrauka sutampa su deklaracija: " << Utf8Path(*page) << '\n';
            return kExitUsage;
        }
        // The page is written before the text, so when either error is caught here nothing has
        // gone to out.
        try {
            WriteSummaryPageFile(*page, summary);
        } catch (const WriteError& e) {
            err << UnwrittenFileText(e.place().file) << '\n' << WithTechnical(e.reason(), e.technical()) << '\n';
            return kExitFileError;
        } catch (const FileInUseError& e) {
            err << FileInUseText(e.place().file) << '\n';
            return kExitFileError;
        }
    }
    if (options.text)
        WriteSummaryText(out, summary);
    return kExitWritten;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    CommandLine command;
    try {
        // Bad arguments and colliding paths both throw UsageError and share one handler. The paths
        // are compared for a generation alone, and not when help is asked for.
        command = ParseCommandLine(args);
        if (!command.help && command.command == Command::Generate)
            RefuseOutputOverAnInput(command.generate);
    } catch (const UsageError& e) {
        err << "somvara-cli: " << e.what() << "\n"
            << "Naudokite: somvara-cli --help\n";
        return kExitUsage;
    }
    // Help comes before the commands, so it wins over whichever command was given with it.
    if (command.help) {
        out << kHelpText;
        return kExitWritten;
    }
    if (command.command == Command::Check)
        return Check(command.generate, out, err, showProgress);
    if (command.command == Command::Cells)
        return Cells(command.generate, out, err);
    if (command.command == Command::Summary)
        return Summary(command.generate, out, err);
    // What remains after the three commands above is the generation. It gets no out, as it reports
    // through err and writes its results to files.
    return Generate(command.generate, err, showProgress);
}

}  // namespace somvara
