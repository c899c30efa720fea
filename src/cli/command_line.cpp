/*
 * Turns the arguments of somvara-cli into a CommandLine, or throws UsageError at the first thing
 * found wrong. ParseCommandLine takes the command from the first argument and walks the rest once:
 * OptionNames finds the option behind a spelling, Accepts checks it against the command, IsFlag
 * decides whether a value belongs to it, and Store checks that value and writes it into
 * GenerateOptions. What can be judged only from the whole line, such as a missing workbook or
 * payer option, is tested after the walk.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "declaration/path_text.h"

namespace somvara {

// The literals join into one string, so each line carries its own \n. Option names, defaults and
// exit codes are repeated here by hand: a change in OptionNames, Accepts, GenerateOptions or
// CliExit has to be copied into both languages.
const char* const kHelpText =
    "Naudojimas / Usage:\n"
    "  somvara-cli generate WORKBOOK --payer-name NAME --payer-code CODE --year YEAR\n"
    "              [--supplement FILE.ffdata] [--decimal-separator SEP] [-o OUT.ffdata] [--strict]\n"
    "              [--summary FILE.html] [--keep-previous]\n"
    "  somvara-cli check WORKBOOK [--decimal-separator SEP]\n"
    "  somvara-cli cells WORKBOOK [--sheet NAME] [--decimal-separator SEP]\n"
    "  somvara-cli summary DECLARATION.ffdata [-o FILE.html] [--text]\n"
    "\n"
    "WORKBOOK – .xlsx, .xlsm, .xls arba .ods darbaknygė / an .xlsx, .xlsm, .xls or .ods workbook.\n"
    "\n"
    "Iš užpildyto GPM312 šablono (lapai \"GPM312 L\" ir \"GPM312 U\") sudaro deklaraciją\n"
    "GPM312.ffdata. Su --supplement pirmiau perskaitomos nurodytos deklaracijos eilutės ir\n"
    "antraštė, o darbaknygės eilutės pridedamos prie jų. Esamas rezultato failas pakeičiamas; su\n"
    "--keep-previous kitoks ankstesnis failas pirmiau perkeliamas į aplanką \"ankstesnės\" šalia jo.\n"
    "\n"
    "Makes the GPM312.ffdata declaration from a filled GPM312 template (sheets \"GPM312 L\"\n"
    "and \"GPM312 U\"). With --supplement the rows and header of that declaration are read\n"
    "first and the workbook's lines are added to them. An existing output file is replaced; with\n"
    "--keep-previous a different earlier one is first moved to the folder \"ankstesnės\" beside it.\n"
    "\n"
    "Skaitant kiekviena eilutė patikrinama. check išvardija visus įspėjimus (eilutė greičiausiai\n"
    "ne tokia, kokios norėta) ir pastabas (kas padaryta su eilutėmis) ir nieko neįrašo;\n"
    "generate įspėjimų santrauką rašo į klaidų srautą, o su --strict esant įspėjimui neįrašo nieko.\n"
    "\n"
    "Every line is checked as it is read. check lists all warnings (a line is probably not what\n"
    "was meant) and notes (what was done with the lines), as SHEET!CELL: text, and writes\n"
    "nothing; generate prints a summary of the warnings to stderr, and with --strict a warning\n"
    "stops it before anything is written.\n"
    "\n"
    "cells parodo, ką Somvara mato darbaknygėje: kiekvieną netuščią langelį eilute\n"
    "LAPAS<TAB>LANGELIS<TAB>TEKSTAS, lapus darbaknygės tvarka, langelius eilutėmis. Tekste\n"
    "atgalinis brūkšnys, tabuliacija, CR ir LF rašomi \\\\, \\t, \\r, \\n; klaidos reikšmė (#DIV/0!)\n"
    "rodoma, kokia yra. --sheet atrenka lapą taip pat, kaip skaitant šabloną.\n"
    "\n"
    "cells shows what Somvara sees in a workbook: every non-empty cell as one line\n"
    "SHEET<TAB>CELL<TAB>TEXT, sheets in workbook order, cells row by row; in the text a\n"
    "backslash, TAB, CR and LF are written \\\\, \\t, \\r, \\n; an error value (#DIV/0!) is shown\n"
    "as it is. --sheet matches the name as reading the template does.\n"
    "\n"
    "summary iš bet kurios deklaracijos sudaro santrauką (HTML puslapį; numatytasis – šalia jos,\n"
    "\"VARDAS santrauka.html\"); su --text antraštę ir sumas rašo tekstu (formatas – README).\n"
    "\n"
    "summary makes the summary page of any declaration (by default beside it, \"NAME\n"
    "santrauka.html\"); --text prints the header and the totals as text lines (see the README).\n"
    "\n"
    "  --payer-name NAME         mokėtojo pavadinimas / payer's name\n"
    "  --payer-code CODE         mokėtojo kodas / payer's code\n"
    "  --year YEAR               mokestinis laikotarpis / tax year (YYYY)\n"
    "  --supplement FILE         papildoma deklaracija / declaration to supplement\n"
    "  --decimal-separator SEP   \",\" arba \".\"; numatytasis – lokalės / \",\" or \".\"; default: the locale's\n"
    "  -o, --output FILE         rezultatas / output (default GPM312.ffdata)\n"
    "  --strict                  esant įspėjimui nieko neįrašyti / write nothing when warned\n"
    "  --sheet NAME              tik šis lapas (cells) / only this sheet (cells)\n"
    "  --summary FILE.html       santrauka šalia deklaracijos (generate) / the summary page too (generate)\n"
    "  --keep-previous           ankstesnį failą išsaugoti / keep the earlier output (generate)\n"
    "  --text                    sumos tekstu (summary) / the totals as text lines (summary)\n"
    "  -h, --help                ši pagalba / this help\n"
    "\n"
    "Išėjimo kodai / exit codes: 0 įrašyta / written; 1 įrašų nerasta / no rows;\n"
    "2 blogi argumentai / usage error; 3 failo klaida / workbook or file error;\n"
    "4 rasta įspėjimų / warnings found (check; generate --strict, nothing written).\n"
    "Rezultatas negali būti darbaknygė ar papildoma deklaracija / the output must not be an input.\n";

namespace {

// One value per meaning, not per spelling, since it is the key by which ParseCommandLine notices a
// repeated option. A new value needs an entry in OptionNames, a case in Store and a decision in
// Accepts.
enum class Option {
    PayerName,
    PayerCode,
    Year,
    Supplement,
    DecimalSeparator,
    Output,
    Strict,
    Sheet,
    Summary,
    Text,
    KeepPrevious
};

// Options that take no value.
bool IsFlag(Option option)
{
    // An option without a value that is left out here would swallow the next argument: "--strict
    // book.xlsx" would lose its workbook.
    return option == Option::Strict || option == Option::Text || option == Option::KeepPrevious;
}

// Both spellings of the output option lead to one value, so -o and --output together count as a
// repeat. -h and --help are absent because ParseCommandLine answers them before any lookup.
const std::map<std::string, Option>& OptionNames()
{
    static const std::map<std::string, Option> names = {
        {"--payer-name", Option::PayerName},
        {"--payer-code", Option::PayerCode},
        {"--year", Option::Year},
        {"--supplement", Option::Supplement},
        {"--decimal-separator", Option::DecimalSeparator},
        {"-o", Option::Output},
        {"--output", Option::Output},
        {"--strict", Option::Strict},
        {"--sheet", Option::Sheet},
        {"--summary", Option::Summary},
        {"--text", Option::Text},
        {"--keep-previous", Option::KeepPrevious},
    };
    return names;
}

bool IsYear(const std::string& text)
{
    // The lambda takes unsigned char because std::isdigit is undefined for negative values, which
    // bytes of a UTF-8 letter can be as plain char.
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Checks come before the assignment, so a field keeps its old value when this throws. The name is
// the spelling the user typed and serves the messages; for flags the value is empty and ignored.
void Store(GenerateOptions& options, Option option, const std::string& name, const std::string& value)
{
    switch (option) {
    case Option::PayerName: options.payerName = value; break;
    case Option::PayerCode: options.payerCode = value; break;
    case Option::Year:
        if (!IsYear(value))
            throw UsageError("metai turi būti keturi skaitmenys: " + value);
        options.year = value;
        break;
    case Option::Supplement:
        // An empty value gets here from "--supplement=" or from an empty argument after the
        // option.
        if (value.empty())
            throw UsageError("tuščias " + name + " failo vardas");
        options.supplement = PathFromUtf8(value);
        break;
    case Option::DecimalSeparator:
        if (value != "," && value != ".")
            throw UsageError("dešimtainis skyriklis turi būti \",\" arba \".\": " + value);
        // The test above leaves exactly one character, so taking the first loses nothing.
        options.decimalSeparator = value[0];
        break;
    case Option::Output:
        if (value.empty())
            throw UsageError("tuščias " + name + " failo vardas");
        options.output = PathFromUtf8(value);
        break;
    case Option::Strict: options.strict = true; break;
    case Option::Text: options.text = true; break;
    case Option::KeepPrevious: options.keepPrevious = true; break;
    case Option::Summary:
        if (value.empty())
            throw UsageError("tuščias " + name + " failo vardas");
        options.summaryPage = PathFromUtf8(value);
        break;
    case Option::Sheet:
        if (value.empty())
            throw UsageError("tuščias lapo vardas");
        options.sheet = value;
        break;
    }
}

// For generate the refused options are listed, for the other commands the accepted ones: a newly
// added option works with generate at once, with the rest only after it is named here.
bool Accepts(Command command, Option option)
{
    switch (command) {
    case Command::Generate: return option != Option::Sheet && option != Option::Text;
    case Command::Summary: return option == Option::Output || option == Option::Text;
    case Command::Check: return option == Option::DecimalSeparator;
    case Command::Cells: return option == Option::DecimalSeparator || option == Option::Sheet;
    }
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine command;
    // Help is looked for before anything is checked, so it also answers a faulty line such as
    // "generate --year 20 --help". The search covers every argument, option values and those after
    // "--" included.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a == "--help"; }) !=
        args.end()) {
        command.help = true;
        return command;
    }
    if (args.empty())
        throw UsageError("nenurodyta komanda");
    // generate sets nothing because it is the default of CommandLine::command; it is named only to
    // keep it out of the error.
    if (args[0] == "check")
        command.command = Command::Check;
    else if (args[0] == "cells")
        command.command = Command::Cells;
    else if (args[0] == "summary")
        command.command = Command::Summary;
    else if (args[0] != "generate")
        throw UsageError("nežinoma komanda: " + args[0]);

    GenerateOptions& options = command.generate;
    std::map<Option, bool> seen;
    bool workbookSeen = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // Only the first "--" is dropped. After it an argument such as "-2024.xlsx" is taken as
        // the workbook despite its dash.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string value;
            bool inlineValue = false;
            // Long options may carry their value after the first "=": "--payer-name=A=B" is looked
            // up as --payer-name with the value A=B. Short ones are not split, so "-o=x" is looked
            // up whole and is unknown.
            if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
            const auto found = OptionNames().find(arg);
            if (found == OptionNames().end())
                throw UsageError("nežinoma parinktis: " + arg);
            // Tested before a value is fetched, so an option foreign to the command is reported as
            // such even when its value is missing too.
            if (!Accepts(command.command, found->second))
                throw UsageError("parinktis netinka komandai " + args[0] + ": " + arg);
            if (IsFlag(found->second)) {
                if (inlineValue)
                    throw UsageError("parinktis " + arg + " neturi reikšmės");
            } else if (!inlineValue) {
                // The next argument is taken whatever it looks like, so a value may begin with a
                // dash; ++i keeps the loop from reading it again.
                if (i + 1 >= args.size())
                    throw UsageError("parinkčiai " + arg + " trūksta reikšmės");
                value = args[++i];
            }
            // Tested before Store, so a repeat cannot overwrite the first value.
            if (seen[found->second])
                throw UsageError("parinktis nurodyta du kartus: " + arg);
            seen[found->second] = true;
            Store(options, found->second, arg, value);
            continue;
        }
        // This test precedes the general one so that summary speaks of a declaration, not a
        // workbook.
        if (workbookSeen && command.command == Command::Summary)
            throw UsageError("nurodyta daugiau nei viena deklaracija: " + arg);
        if (workbookSeen)
            throw UsageError("nurodyta daugiau nei viena darbaknygė: " + arg);
        if (arg.empty())
            throw UsageError(command.command == Command::Summary ? "tuščias deklaracijos vardas"
                                                                 : "tuščias darbaknygės vardas");
        options.workbook = PathFromUtf8(arg);
        workbookSeen = true;
    }
    if (!workbookSeen && command.command == Command::Summary)
        throw UsageError("nenurodyta deklaracija");
    if (!workbookSeen)
        throw UsageError("nenurodyta darbaknygė");
    // For summary, -o names the page. The test asks seen because output is preset to
    // GPM312.ffdata: without it a summary given no -o would get that name as its page instead of
    // an empty summaryPage.
    if (command.command == Command::Summary && seen[Option::Output])
        options.summaryPage = options.output;
    if (command.command != Command::Generate)
        return command;
    // The order decides which of several missing options is reported: name, code, then year. The
    // first pair spells out its type, and the braced ones take the same.
    for (const auto& [name, option] :
         {std::pair{"--payer-name", Option::PayerName}, {"--payer-code", Option::PayerCode}, {"--year", Option::Year}})
        if (!seen[option])
            throw UsageError(std::string("trūksta parinkties ") + name);
    return command;
}

}  // namespace somvara
