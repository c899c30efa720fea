/*
 * Runs GenerateDeclaration on small workbooks and supplements built in a temporary folder, then
 * compares the outcome it returns with the files it leaves. A recording feedback object shows the
 * order of steps, and other feedback objects throw from a step to act out a file held elsewhere or
 * a lack of memory. The supplement's rows come first, the workbook's lines are summed into them or
 * added, the payer is asked, and only then is anything written. The last tests cover the program's
 * own folder, where an earlier declaration is moved aside before it is replaced.
 */
#include "generation/generation.h"
#include "generation/outcome_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "declaration/path_text.h"
#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "generation/outcome_summary.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

constexpr NumberFormat kComma{','};

// A line of sheet "GPM312 L": a name, an identifier and an amount.
std::string Line(int row, const std::string& name, const std::string& amount)
{
    const std::string r = std::to_string(row);
    return "<row r=\"" + r + "\"><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>" + name + "</t></is></c><c r=\"C" + r +
           "\" t=\"inlineStr\"><is><t>LT" + r + "</t></is></c><c r=\"H" + r + "\"><v>" + amount + "</v></c></row>";
}

TEilute RowOf(const std::string& id, const std::string& name, const std::string& amount)
{
    TEilute row;
    // Slots are listed from slot 1, which puts the amount in slot 8. Here it is text with a
    // decimal comma, unlike the amount given to Line.
    row.slots = {id, "1", name, "A", "", "", "", amount, "0", "0,00", "", "", "", ""};
    return row;
}

// Records what a generation told, one word a step, a repeated step once.
class Recorder : public GenerationFeedback {
public:
    void Opening() override { Add("opening"); }
    void Opened() override { Add("opened"); }
    void LineRead(int /*lineNumber*/) override { Add("line"); }
    void Checked(const CheckReport& /*check*/) override { Add("checked"); }
    void ExportStarted(std::size_t rows) override { Add("started " + std::to_string(rows)); }
    void RowWritten(std::size_t /*rowNumber*/) override { Add("row"); }

    void Add(const std::string& step)
    {
        // Compared with the last step only, so eleven lines in a row leave one "line", but a step
        // that came back after another would show again.
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    }

    std::vector<std::string> steps;
};

// A folder of its own for the inputs and the declaration, and what a generation there told.
struct Folder {
    fs::path WriteFile(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is returned. A name may have a folder in it, but the folder has to exist
        // already.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    fs::path Workbook(const std::string& sheetData)
    {
        return WriteFile("knyga.xlsx", test::MakeZip(test::MinimalParts(sheetData)));
    }
    // A declaration of UAB SENAS with one payment row, made for the payer code and year the
    // requests ask for unless told otherwise.
    fs::path Supplement(const TEilute& row, const std::string& code = "222", const std::string& year = "2023")
    {
        RowLists lists;
        lists.EilutesL.push_back(row);
        const fs::path path = dir_ / "senas.ffdata";
        WriteDeclarationFile(path, lists, {"UAB SENAS", code, year}, {});
        return path;
    }
    GenerationRequest Request(std::optional<fs::path> workbook)
    {
        GenerationRequest request;
        request.workbook = std::move(workbook);
        request.format = kComma;
        request.output = Output();
        // Captures this, so the folder must outlive the request. Adding "payer" to the recorder
        // shows when the question was asked among the other steps.
        request.payer = [this] {
            recorder_.Add("payer");
            return PayerSelection{"UAB NAUJAS", "222", "2023"};
        };
        return request;
    }
    fs::path Output() const { return dir_ / "GPM312.ffdata"; }

    test::TempDir dir_;
    Recorder recorder_;
};

TEST(GenerationTest, WrittenDeclarationKeepsItsRowsHeaderAndPages)
{
    Folder folder;
    // eleven lines take two payment pages; the first is summed into the supplement's row
    std::string lines;
    // Rows 6 to 16 are eleven lines. The first has the supplement row's identifier LT6, so the
    // result has 11 rows, not 12, and its amount is 2,00 + 1 = 3,00.
    for (int row = 6; row <= 16; ++row)
        lines += Line(row, "Vardas " + std::to_string(row), "1");
    GenerationRequest request = folder.Request(folder.Workbook(lines));
    request.supplement = folder.Supplement(RowOf("LT6", "VARDAS 6", "2,00"));

    const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);

    ASSERT_EQ(outcome.end, GenerationEnd::Written);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.written, folder.Output());
    ASSERT_TRUE(outcome.rows.has_value());
    ASSERT_EQ(outcome.rows->EilutesL.size(), 11u);
    EXPECT_EQ(outcome.rows->EilutesL[0].slot(8), "3,00");
    // The header is the supplement's, not that of UAB NAUJAS, which the request gives as payer.
    EXPECT_EQ(outcome.header.mmPavad, "UAB SENAS");
    EXPECT_EQ(outcome.pages.payments, 2u);
    EXPECT_EQ(outcome.pages.annexU, 0u);
    EXPECT_EQ(outcome.pages.total(), 3u);
    // the payer is asked only once the sheets are read: the window's lists stay live meanwhile
    EXPECT_EQ(folder.recorder_.steps,
              (std::vector<std::string>{"opening", "opened", "line", "checked", "payer", "started 11", "row"}));

    // the file holds what the outcome says was written
    RowLists read;
    DocumentHeader header;
    ImportFFData(folder.Output(), read, header);
    EXPECT_EQ(header.mmPavad, "UAB SENAS");
    ASSERT_EQ(read.EilutesL.size(), outcome.rows->EilutesL.size());
    EXPECT_EQ(read.EilutesL[0].slots, outcome.rows->EilutesL[0].slots);
    // the header page and both payment pages carry the one payer's code
    const std::string document = test::ReadFile(folder.Output());
    // Counts the pages with the payer's code by searching on from one character past each find. A
    // page with another code or none would leave the count below 3.
    std::size_t pagesOfThePayer = 0;
    for (std::size_t at = document.find("<Field Name=\"B_MM_ID\">222</Field>"); at != std::string::npos;
         at = document.find("<Field Name=\"B_MM_ID\">222</Field>", at + 1))
        ++pagesOfThePayer;
    EXPECT_EQ(pagesOfThePayer, 3u);
}

// one payer per declaration: a supplement made for another code or year stops before writing
TEST(GenerationTest, SupplementOfAnotherPayerOrYearWritesNothing)
{
    struct Case {
        const char* what;
        std::string code;  // of the supplement; the request asks for 222 and 2023
        std::string year;
        GenerationEnd end;
    };
    // Only a code or year that is filled in and differs is a clash. An empty one says nothing
    // about the payer, so the generation goes on.
    const Case cases[] = {
        {"same payer and year", "222", "2023", GenerationEnd::Written},
        {"another payer", "111", "2023", GenerationEnd::OtherPayer},
        {"another year", "222", "2022", GenerationEnd::OtherPayer},
        {"no code in the file", "", "2023", GenerationEnd::Written},
        {"no year in the file", "222", "", GenerationEnd::Written},
        {"neither", "", "", GenerationEnd::Written},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since the existence check below would otherwise find the
        // declaration an earlier case wrote.
        Folder folder;
        GenerationRequest request = folder.Request(folder.Workbook(Line(6, "Jonas", "1")));
        request.supplement = folder.Supplement(RowOf("LT1", "ONA", "5,00"), c.code, c.year);
        const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(fs::exists(folder.Output()), c.end == GenerationEnd::Written) << c.what;
        // The selection is set even when nothing is written, because the message needs both sides.
        // ASSERT guards the dereferences below.
        ASSERT_TRUE(outcome.selection.has_value()) << c.what;
        EXPECT_EQ(outcome.selection->payerCode, "222") << c.what;
        if (c.end == GenerationEnd::OtherPayer) {
            EXPECT_EQ(OtherPayerText(outcome.header, *outcome.selection),
                      "Papildoma deklaracija pateikta mokėtojo " + c.code + " už " + c.year +
                          " m., o pasirinktas 222 už 2023 m. Pasirinkite tą patį mokėtoją ir metus.")
                << c.what;
        }
    }
    // a part the file leaves empty is left out of the sentence
    EXPECT_EQ(OtherPayerText(DocumentHeader{"304567891", "X", ""}, PayerSelection{"Y", "111111111", "2025"}),
              "Papildoma deklaracija pateikta mokėtojo 304567891, o pasirinktas 111111111 už 2025 m. Pasirinkite tą "
              "patį mokėtoją ir metus.");
}

TEST(GenerationTest, SummaryOfTheWrittenDeclaration)
{
    Folder folder;
    // the first line sums into the supplement's row, the second is a row of its own
    GenerationRequest request = folder.Request(folder.Workbook(Line(6, "Vardas 6", "1.25") + Line(7, "Kitas", "3")));
    request.supplement = folder.Supplement(RowOf("LT6", "VARDAS 6", "2,00"));
    const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);
    ASSERT_EQ(outcome.end, GenerationEnd::Written);

    const DeclarationSummary summary = SummaryOf(request, outcome);
    EXPECT_EQ(summary.payments.rows, 2u);
    // The sum is held in hundredths: 2,00 + 1,25 + 3,00 = 6,25, given as 625. There are two rows
    // because the line with LT6 joins the supplement's.
    EXPECT_EQ(summary.payments.payments, 625);
    EXPECT_EQ(summary.annexU.rows, 0u);
    // the header page is the supplement's, of the payer asked
    EXPECT_EQ(summary.header.source, HeaderSource::Supplement);
    EXPECT_EQ(summary.header.payerCode, "222");
    EXPECT_EQ(summary.header.pagePayerCodes, (std::vector<std::string>{"222"}));
    EXPECT_EQ(summary.inputs.declaration, Utf8Path(folder.Output()));
    EXPECT_EQ(summary.inputs.workbook, Utf8Path(*request.workbook));
    EXPECT_EQ(summary.inputs.supplement, Utf8Path(*request.supplement));
    EXPECT_FALSE(summary.inputs.version.empty());

    // the file written tells the same
    const DeclarationSummary read = SummarizeDocument(folder.Output());
    // The first summary is made from the outcome in memory and this one from the file alone, so
    // equal figures show that the rows written are those reported.
    EXPECT_EQ(read.payments.payments, summary.payments.payments);
    EXPECT_EQ(read.header.payerCode, "222");
    EXPECT_EQ(read.header.pagePayerCodes, summary.header.pagePayerCodes);
}

TEST(GenerationTest, EveryOtherEndWritesNothingAndSaysWhatWasRead)
{
    struct Case {
        const char* what;
        std::optional<std::string> supplement;  // the bytes; "declaration" for a readable one
        std::optional<std::string> sheetData;   // none: no workbook; "bytes:..." for a file that is no workbook
        std::string output;                     // relative to the folder
        bool refuseWarnings;
        GenerationEnd end;
        std::optional<GenerationErrorKind> kind;
        std::string file;                  // the error's; for the declaration, its whole path
        std::string cell;                  // the error's place
        // None and 0 differ: none means that the run ended before it had rows to give, 0 that the
        // sheets were read and held no lines.
        std::optional<std::size_t> rowsL;  // none: nothing was read
    };
    // The error cell is in row 7, after a good row 6, and the outcome still gives the one row read
    // before it. Without a workbook the supplement's row is given, if there is one. An amount of 0
    // is enough for a warning, which ends the run only because warnings are refused.
    const Case cases[] = {
        {"unreadable supplement", "ne deklaracija", Line(6, "Jonas", "1"), "GPM312.ffdata", false,
         GenerationEnd::Failed, GenerationErrorKind::SupplementUnreadable, "senas.ffdata", "", std::nullopt},
        {"no workbook after the supplement", "declaration", std::nullopt, "GPM312.ffdata", false,
         GenerationEnd::NoWorkbook, std::nullopt, "", "", 1},
        {"no workbook alone", std::nullopt, std::nullopt, "GPM312.ffdata", false, GenerationEnd::NoWorkbook,
         std::nullopt, "", "", std::nullopt},
        {"no workbook file", std::nullopt, "bytes:tai ne darbaknygė", "GPM312.ffdata", false, GenerationEnd::Failed,
         GenerationErrorKind::WorkbookUnreadable, "knyga.xlsx", "", std::nullopt},
        {"error cell part-way", std::nullopt,
         Line(6, "Jonas", "1") + "<row r=\"7\"><c r=\"B7\" t=\"e\"><v>#N/A</v></c></row>", "GPM312.ffdata", false,
         GenerationEnd::Failed, GenerationErrorKind::WorkbookUnreadable, "knyga.xlsx", "B7", 1},
        {"no lines", std::nullopt, "", "GPM312.ffdata", false, GenerationEnd::NoRows, std::nullopt, "", "", 0},
        {"warnings refused", std::nullopt, Line(6, "Jonas", "0"), "GPM312.ffdata", true, GenerationEnd::WarningsRefused,
         std::nullopt, "", "", 1},
        {"output folder missing", std::nullopt, Line(6, "Jonas", "1"), "nėra/GPM312.ffdata", false,
         GenerationEnd::Failed, GenerationErrorKind::DeclarationUnwritten, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        std::optional<fs::path> workbook;
        if (c.sheetData) {
            const std::string prefix = "bytes:";
            // rfind from position 0 tests only whether the text starts with the prefix. What
            // follows it is written as it stands, without being packed as a workbook.
            workbook = c.sheetData->rfind(prefix, 0) == 0
                           ? folder.WriteFile("knyga.xlsx", c.sheetData->substr(prefix.size()))
                           : folder.Workbook(*c.sheetData);
        }
        GenerationRequest request = folder.Request(workbook);
        if (c.supplement)
            request.supplement = *c.supplement == "declaration" ? folder.Supplement(RowOf("LT1", "ONA", "5,00"))
                                                                : folder.WriteFile("senas.ffdata", *c.supplement);
        // The folder in the last case is left unmade on purpose, so the failure comes at writing,
        // after the rows have been read.
        request.output = folder.dir_.path() / PathFromUtf8(c.output);
        request.refuseWarnings = c.refuseWarnings;

        const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);

        EXPECT_EQ(outcome.end, c.end);
        EXPECT_FALSE(fs::exists(request.output));
        // ASSERT, since the error is dereferenced below. It also fails when an error appears in a
        // case that expects none.
        ASSERT_EQ(outcome.error.has_value(), c.kind.has_value());
        if (c.kind) {
            EXPECT_EQ(outcome.error->kind, *c.kind);
            const std::string file =
                c.kind == GenerationErrorKind::DeclarationUnwritten ? Utf8Path(request.output) : c.file;
            EXPECT_EQ(outcome.error->file, file);
            EXPECT_FALSE(outcome.error->detail.empty());
            EXPECT_EQ(outcome.error->place.cell, c.cell);
        }
        // An optional without a value compares unequal to a kind, so cases without an error pass
        // this by.
        if (c.kind == GenerationErrorKind::DeclarationUnwritten) {
            EXPECT_EQ(outcome.error->detail, WriteFailureReason(ENOENT));
        }
        ASSERT_EQ(outcome.rows.has_value(), c.rowsL.has_value());
        if (c.rowsL) {
            EXPECT_EQ(outcome.rows->EilutesL.size(), *c.rowsL);
        }
        if (c.end == GenerationEnd::WarningsRefused) {
            EXPECT_GT(outcome.check.warnings(), 0u);
        }
        if (c.supplement == "declaration") {
            EXPECT_EQ(outcome.header.mmPavad, "UAB SENAS");
        }
    }
}

// The bytes of a one-sheet .xls whose sheet list points `by` bytes off the sheet.
std::string XlsWithSheetMoved(std::int32_t by)
{
    using namespace somvara::testing;
    // An offset of 0 leaves the sheet list right, which gives a readable file to damage in other
    // ways.
    const Bytes stream = WithSheetOffsetsMoved(WorkbookStream({}, {{u"GPM312 L", {NumberCell(5, 7, 1)}}}), by);
    const Bytes file = CompoundFile({{"Workbook", stream}});
    return {file.begin(), file.end()};
}

TEST(GenerationTest, DamagedInputsSayWhyInLithuanianWithTheTechnicalLineApart)
{
    const std::string valid = test::MakeZip(test::MinimalParts(Line(6, "Jonas", "1")));
    std::string badHeader = XlsWithSheetMoved(0);
    // The technical line of the damaged .xls case below quotes this 20, so the two have to change
    // together.
    badHeader[30] = 20;  // a sector shift no compound document has
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
        // Says which input the bytes are for; false makes them the workbook. The texts with zero
        // bytes, 8 and 10 bytes long, are given with their lengths, as a plain literal would be
        // cut at the first zero.
        bool supplement;
        std::string reason;     // after the file's path
        std::string technical;  // empty: no technical line
    } cases[] = {
        {"truncated zip", "knyga.xlsx", valid.substr(0, valid.size() / 2), false, "pažeistas failas",
         "no readable zip directory (truncated or not a workbook)"},
        {"not a workbook", "knyga.xlsx",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0",
                     8),
         false, "failas nėra Excel darbaknygė", "starts with 7F 45 4C 46 02 01 01 00"},
        {"malformed XML", "knyga.xlsx", test::MakeZip(test::MinimalParts("<row r=\"6\"><c r=\"B6\"></row>")), false,
         "GPM312 L: pažeistas XML", "xl/worksheets/sheet1.xml, line 1: mismatched tag"},
        {"bad cell reference", "knyga.xlsx",
         test::MakeZip(test::MinimalParts("<row r=\"6\"><c r=\"6B\"><v>1</v></c></row>")), false,
         "GPM312 L: pažeisti darbaknygės duomenys",
         "xl/worksheets/sheet1.xml, line 1: bad cell reference \"6B\" in row 6"},
        {"misplaced sheet", "knyga.xls", XlsWithSheetMoved(3), false, "GPM312 L: pažeisti darbaknygės duomenys",
         "the sheet does not start where the workbook says"},
        {"damaged .xls", "knyga.xls", badHeader, false, "pažeistas failas",
         "nepalaikoma sudėtinio dokumento antraštė (unsupported compound document header): sector shift 20"},
        {"damaged supplement", "senas.ffdata", std::string("\xFF\xFE<\0F\0F\0D\0", 10), true,
         "failas užrašytas UTF-16 koduote, o turi būti UTF-8", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const fs::path input = folder.WriteFile(c.file, c.bytes);
        // A damaged supplement comes with a good workbook, so that the error can only be the
        // supplement's.
        GenerationRequest request = folder.Request(c.supplement ? folder.Workbook(Line(6, "Jonas", "1")) : input);
        if (c.supplement)
            request.supplement = input;
        const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);
        ASSERT_TRUE(outcome.error.has_value());
        // The message names the file alone, while the detail gives its whole path and the reason.
        // The technical line follows on a line of its own, and only when there is one.
        EXPECT_EQ(ErrorText(*outcome.error), std::string("Blogai užpildytas failas ") + c.file);
        const std::string reason = input.string() + ": " + c.reason;
        EXPECT_EQ(ErrorDetail(*outcome.error),
                  c.technical.empty() ? reason : reason + "\nTechninė informacija: " + c.technical);
        EXPECT_FALSE(fs::exists(folder.Output()));
    }
}

// Another program takes hold of a file at one step of the generation.
class FileTakenAway : public GenerationFeedback {
public:
    FileTakenAway(std::string step, std::string file) : step_(std::move(step)), file_(std::move(file)) {}
    void Opened() override { TakeAt("opened"); }
    void RowWritten(std::size_t /*rowNumber*/) override { TakeAt("row"); }

private:
    void TakeAt(const std::string& step) const
    {
        // Throwing from the callback puts the failure inside GenerateDeclaration at a chosen step
        // without a second program, so this runs on systems where an open file is not locked.
        if (step == step_)
            throw FileInUseError(file_);
    }
    std::string step_;
    std::string file_;
};

TEST(GenerationTest, AFileHeldByAnotherProgramIsNamedAndNothingIsWritten)
{
    const char* const kHeld = ": failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą";
    // The first round fails just after the workbook is opened, the second while a row is being
    // written. The second also shows that a half-written declaration does not stay behind.
    for (const bool writing : {false, true}) {
        Folder folder;
        const fs::path workbook = folder.Workbook(Line(6, "Jonas", "1"));
        const std::string output = Utf8Path(folder.Output());
        FileTakenAway feedback(writing ? "row" : "opened", writing ? output : workbook.string());
        const GenerationOutcome outcome = GenerateDeclaration(folder.Request(workbook), feedback);
        ASSERT_TRUE(outcome.error.has_value()) << writing;
        EXPECT_EQ(outcome.error->kind, GenerationErrorKind::FileInUse) << writing;
        // the workbook by its name as the window shows it, the declaration by its whole path
        EXPECT_EQ(ErrorText(*outcome.error), (writing ? output : "knyga.xlsx") + kHeld);
        // The message already says what to do, so the detail stays empty.
        EXPECT_EQ(ErrorDetail(*outcome.error), "") << writing;
        EXPECT_FALSE(fs::exists(folder.Output())) << writing;
    }
}

// Runs out of memory at one step of the generation.
class MemoryRunsOut : public GenerationFeedback {
public:
    explicit MemoryRunsOut(std::string step) : step_(std::move(step)) {}
    void Opened() override { RunOutAt("opened"); }
    void RowWritten(std::size_t /*rowNumber*/) override { RunOutAt("row"); }

private:
    void RunOutAt(const std::string& step) const
    {
        // Stands in for a real shortage at a known step. The exception carries no text, so the
        // wording checked below has to come from GenerateDeclaration, which knows what it was
        // doing.
        if (step == step_)
            throw std::bad_alloc();
    }
    std::string step_;
};

TEST(GenerationTest, RunningOutOfMemoryIsSaidWithWhatWasBeingDone)
{
    const std::pair<std::string, std::string> cases[] = {
        {"opened", "nepakanka atminties skaitant knyga.xlsx"},
        {"row", "nepakanka atminties rašant GPM312.ffdata"},
    };
    for (const auto& [step, detail] : cases) {
        Folder folder;
        MemoryRunsOut feedback(step);
        const GenerationOutcome outcome =
            GenerateDeclaration(folder.Request(folder.Workbook(Line(6, "Jonas", "1"))), feedback);
        ASSERT_TRUE(outcome.error.has_value()) << step;
        // The kind is the same for both steps; only the detail tells reading from writing.
        EXPECT_EQ(outcome.error->kind, GenerationErrorKind::WorkbookUnreadable) << step;
        EXPECT_EQ(outcome.error->detail, detail);
        EXPECT_FALSE(fs::exists(folder.Output())) << step;
    }
}

// what an empty or one-sheet result says of the sheets it looked for
TEST(GenerationTest, MissingSheetsAreNamed)
{
    struct Case {
        const char* what;
        std::string sheetName;  // the workbook's one sheet
        std::string lines;
        GenerationEnd end;
        std::vector<std::string> missing;
        std::string reason;   // under the "no lines" message
        std::string written;  // beside the written rows
    };
    // With neither sheet found, the reason also lists what the workbook does have. A sheet is
    // found whatever its letter case, and one of the two is enough to write, with the other named
    // beside the written rows.
    const Case cases[] = {
        {"neither sheet",
         "Lapas1",
         Line(6, "Jonas", "1"),
         GenerationEnd::NoRows,
         {"GPM312 L", "GPM312 U"},
         "Ieškota lapų „GPM312 L“ ir „GPM312 U“, o darbaknygėje yra lapas „Lapas1“.",
         ""},
        {"one sheet with lines",
         "GPM312 L",
         Line(6, "Jonas", "1"),
         GenerationEnd::Written,
         {"GPM312 U"},
         "",
         "lapo „GPM312 U“ darbaknygėje nėra"},
        {"one sheet without lines",
         "GPM312 L",
         "",
         GenerationEnd::NoRows,
         {"GPM312 U"},
         "Darbaknygėje nėra lapo „GPM312 U“, o kitame lape eilučių nėra.",
         ""},
        {"a name in other letter case is found",
         "gpm312 l",
         Line(6, "Jonas", "1"),
         GenerationEnd::Written,
         {"GPM312 U"},
         "",
         "lapo „GPM312 U“ darbaknygėje nėra"},
    };
    for (const Case& c : cases) {
        Folder folder;
        test::Parts parts = test::MinimalParts(c.lines);
        // Only the sheet's name is changed, in the part that lists the sheets; 8 is the length of
        // "GPM312 L". The lines themselves stay as they were, so a wrong name is the only reason
        // for not finding them.
        for (auto& [name, content] : parts)
            if (name == "xl/workbook.xml")
                content.replace(content.find("GPM312 L"), 8, c.sheetName);
        GenerationRequest request = folder.Request(folder.WriteFile("knyga.xlsx", test::MakeZip(parts)));
        const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);
        EXPECT_EQ(outcome.end, c.end) << c.what;
        // The name is given as the workbook spells it, so "gpm312 l" comes back in lower case
        // though it was matched.
        EXPECT_EQ(outcome.sheets, std::vector<std::string>{c.sheetName}) << c.what;
        EXPECT_EQ(outcome.missingSheets, c.missing) << c.what;
        EXPECT_EQ(NoRowsReason(outcome), c.reason) << c.what;
        if (c.end == GenerationEnd::Written) {
            EXPECT_EQ(MissingSheetsText(outcome.missingSheets), c.written) << c.what;
        }
    }
    EXPECT_EQ(MissingSheetsText({}), "");
}

// The window's folder: formos/GPM312.ffdata, its summary page and ankstesnės beside them.
struct ProgramFolder : Folder {
    GenerationRequest WindowRequest()
    {
        GenerationRequest request = Request(Workbook(Line(6, "Jonas", "1")));
        // Here output is a folder, not a file: with intoProgramFolder set, the declaration goes to
        // formos/GPM312.ffdata below it.
        request.output = dir_.path();
        request.intoProgramFolder = true;
        request.keepEarlier = true;
        return request;
    }
    fs::path Formos() const { return dir_.path() / "formos"; }
    fs::path Kept() const { return Formos() / PathFromUtf8("ankstesnės"); }
    fs::path Declaration() const { return Formos() / "GPM312.ffdata"; }
    fs::path Page() const { return Formos() / "GPM312 santrauka.html"; }
    std::vector<std::string> KeptFiles() const
    {
        std::vector<std::string> names;
        // directory_iterator throws on a folder that is not there, so a missing one counts as
        // holding no files.
        if (fs::exists(Kept()))
            for (const auto& entry : fs::directory_iterator(Kept()))
                names.push_back(Utf8Path(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string DeclarationOf(const std::string& code, const std::string& year)
{
    // Gives the bytes without writing a file, so that a test can place them as the earlier
    // declaration and compare them later. Code and year may be empty.
    RowLists lists;
    lists.EilutesL.push_back(RowOf("LT1", "ONA", "5,00"));
    std::ostringstream out;
    WriteDeclaration(out, lists, {"UAB SENAS", code, year}, {});
    return out.str();
}

// A different file at formos/GPM312.ffdata goes to formos/ankstesnės, named by its own header
// and time, with its summary page; the same bytes are simply written again.
TEST(GenerationTest, EarlierDeclarationIsKeptWithItsSummaryPage)
{
    const std::string stamp = test::kKnownModificationStamp;
    struct Case {
        const char* what;
        std::optional<std::string> earlier;   // none: no file; "same": what the generation writes
        std::vector<std::string> keptBefore;  // names already in ankstesnės
        std::string kept;                     // the name it is kept under; empty: not kept
    };
    // A name is taken if either the declaration or the summary page has it in ankstesnės. Both
    // files then get " (2)", so the pair stays under one name. Characters that cannot be in a file
    // name are replaced, as 30/45:1 becomes 30_45_1, and a code or year that is missing is left
    // out.
    const Case cases[] = {
        {"no earlier file", std::nullopt, {}, ""},
        {"the same bytes", "same", {}, ""},
        {"another payer and year", DeclarationOf("304567891", "2024"), {}, "GPM312 304567891 2024 " + stamp},
        {"no declaration", "ne deklaracija", {}, "GPM312 " + stamp},
        {"same second as one kept before",
         DeclarationOf("304567891", "2024"),
         {"GPM312 304567891 2024 " + stamp + ".ffdata"},
         "GPM312 304567891 2024 " + stamp + " (2)"},
        {"a summary page of that name kept before",
         DeclarationOf("304567891", "2024"),
         {"GPM312 304567891 2024 " + stamp + " santrauka.html"},
         "GPM312 304567891 2024 " + stamp + " (2)"},
        {"a code that would make a folder", DeclarationOf("30/45:1", "2024"), {}, "GPM312 30_45_1 2024 " + stamp},
        {"no code or year", DeclarationOf("", ""), {}, "GPM312 " + stamp},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        const GenerationRequest request = folder.WindowRequest();
        std::string earlier;
        if (c.earlier) {
            if (*c.earlier == "same") {
                // A first run of the same request makes the earlier file, so the run under test
                // has the same bytes to write.
                ASSERT_EQ(GenerateDeclaration(request, folder.recorder_).end, GenerationEnd::Written) << c.what;
                earlier = test::ReadFile(folder.Declaration());
            } else {
                fs::create_directory(folder.Formos());
                earlier = *c.earlier;
                folder.WriteFile("formos/GPM312.ffdata", earlier);
            }
            folder.WriteFile("formos/GPM312 santrauka.html", "earlier page");
            // Set after the writes, as a later write would change the time again. The kept name is
            // built from this time, so it must be known.
            test::SetKnownModificationTime(folder.Declaration());
        }
        for (const std::string& name : c.keptBefore) {
            // Makes formos as well when it is not there yet.
            fs::create_directories(folder.Kept());
            std::ofstream(folder.Kept() / PathFromUtf8(name)) << "kept before";
        }

        const GenerationOutcome outcome = GenerateDeclaration(request, folder.recorder_);

        ASSERT_EQ(outcome.end, GenerationEnd::Written) << c.what;
        EXPECT_FALSE(outcome.summaryError.has_value()) << c.what;
        RowLists rows;
        DocumentHeader header;
        ImportFFData(folder.Declaration(), rows, header);
        EXPECT_EQ(header.mmId, "222") << c.what;
        // The page is written anew even when the declaration has the same bytes and nothing is
        // kept.
        EXPECT_EQ(test::ReadFile(folder.Page()).find("earlier page"), std::string::npos) << c.what;
        std::vector<std::string> keptFiles;
        for (const std::string& name : c.keptBefore)
            keptFiles.push_back(name);
        // The two cases that keep nothing end here, after a check that ankstesnės was not made for
        // them.
        if (c.kept.empty()) {
            EXPECT_FALSE(outcome.kept.has_value()) << c.what;
            EXPECT_FALSE(outcome.keptSummaryPage.has_value()) << c.what;
            // nothing kept, nothing made
            EXPECT_EQ(fs::exists(folder.Kept()), !c.keptBefore.empty()) << c.what;
            continue;
        }
        const fs::path kept = folder.Kept() / PathFromUtf8(c.kept + ".ffdata");
        const fs::path keptPage = folder.Kept() / PathFromUtf8(c.kept + " santrauka.html");
        EXPECT_EQ(outcome.kept, kept) << c.what;
        EXPECT_EQ(outcome.keptSummaryPage, keptPage) << c.what;
        // The earlier bytes must arrive unchanged, including a file that is no declaration at all.
        EXPECT_EQ(test::ReadFile(kept), earlier) << c.what;
        EXPECT_EQ(test::ReadFile(keptPage), "earlier page") << c.what;
        keptFiles.push_back(c.kept + ".ffdata");
        keptFiles.push_back(c.kept + " santrauka.html");
        std::sort(keptFiles.begin(), keptFiles.end());
        // Comparing the whole list also catches a file too many, such as a temporary one left in
        // the folder.
        EXPECT_EQ(folder.KeptFiles(), keptFiles) << c.what;
        for (const std::string& name : c.keptBefore)
            EXPECT_EQ(test::ReadFile(folder.Kept() / PathFromUtf8(name)), "kept before") << c.what;
    }
}

TEST(GenerationTest, EarlierFileThatCannotBeKeptIsNotReplaced)
{
    ProgramFolder folder;
    fs::create_directory(folder.Formos());
    const std::string earlier = DeclarationOf("304567891", "2024");
    folder.WriteFile("formos/GPM312.ffdata", earlier);
    folder.WriteFile("formos/GPM312 santrauka.html", "earlier page");
    // a file where the folder should be
    std::ofstream(folder.Kept()) << "";

    // With a file in the place of ankstesnės the folder cannot be made, and the run fails before
    // it touches either earlier file. Replacing them first would lose the earlier declaration.
    const GenerationOutcome outcome = GenerateDeclaration(folder.WindowRequest(), folder.recorder_);

    ASSERT_EQ(outcome.end, GenerationEnd::Failed);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, GenerationErrorKind::EarlierUnkept);
    EXPECT_EQ(ErrorText(*outcome.error),
              "Nepavyko perkelti ankstesnio failo į aplanką " + Utf8Path(folder.Kept()) + ", todėl jis nepakeistas");
    // The reason is that of a path which runs through something that is not a folder.
    EXPECT_EQ(outcome.error->detail, WriteFailureReason(ENOTDIR));
    EXPECT_EQ(test::ReadFile(folder.Declaration()), earlier);
    EXPECT_EQ(test::ReadFile(folder.Page()), "earlier page");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Formos()))
        names.push_back(Utf8Path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    // Just the three names from before the run, so no temporary file is left beside them. A space
    // sorts before a dot, which puts the page ahead of the declaration.
    EXPECT_EQ(names, (std::vector<std::string>{"GPM312 santrauka.html", "GPM312.ffdata", "ankstesnės"}));
}

}  // namespace
}  // namespace somvara
