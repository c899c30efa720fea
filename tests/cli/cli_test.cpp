/*
 * Runs the command line program's entry function inside the test process on workbooks built in a
 * temporary folder, and compares its exit code, its two output streams and the files it leaves
 * with what is expected. The fixture's Run keeps the streams of the latest call, so a test that
 * needs an earlier message has to copy it first. Expected declarations are rows written by hand
 * and passed through WriteDeclaration, so those comparisons test the rows and header fields, not
 * the file format itself. The tests of the cells command use a derived fixture that assembles its
 * workbook from raw package parts.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "declaration/path_text.h"
#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "template/template_book.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as stored, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string rather than an error, so an expected text that is not empty fails
// the comparison.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Values are given in slot order: slots[i] here is slot(i + 1) elsewhere, so the eighth value,
// such as "1500,00", is read as slot(8). Slots not given keep their initial value. There is no
// bounds check, so pass no more values than a row has slots.
TEilute Row(std::vector<std::string> slots)
{
    TEilute row;
    for (std::size_t i = 0; i < slots.size(); ++i)
        row.slots[i] = slots[i];
    return row;
}

// GoogleTest builds a new fixture object for each test, so the temporary folder and the captured
// streams of one test do not reach another.
class CliTest : public ::testing::Test {
protected:
    // Calls the program as a function and replaces out_ and err_ with what this call wrote. It
    // leaves the last parameter of RunCli, which the terminal progress test sets to true, at its
    // default.
    int Run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunCli(args, out, err);
        out_ = out.str();
        err_ = err.str();
        return code;
    }

    // The payer name is in small letters with quotes and an ampersand, so a plain generate run
    // also exercises capitals and escaping. The separator's value must stay at index 9, because
    // the decimal point test replaces args[9]; other tests append their options at the end.
    std::vector<std::string> Generate(const fs::path& book, const fs::path& output)
    {
        return {"generate",  book.string(),  "--payer-name", "uab \"Bandymas\" & co", "--payer-code",
                "123456789", "--year",       "2023",         "--decimal-separator",   ",",
                "-o",        output.string()};
    }

    // Jonas twice (summed), Petras with a code typed as a number, an amount from a formula,
    // and one annex U line.
    fs::path SmallBook()
    {
        const fs::path path = dir_ / "knyga.xlsx";
        // The helper's rows and columns count from 1: (6, 2) is B6 and (6, 8) is H6. The
        // libxlsxwriter call further down counts from 0, so the same cell has different numbers in
        // the two styles.
        TemplateBook book(path);
        book.Text(book.sheetL(), 6, 2, "Jonas Jonaitis");
        book.Text(book.sheetL(), 6, 3, "38001010009");
        book.Amount(book.sheetL(), 6, 8, 1000.5);
        book.Text(book.sheetL(), 6, 9, "1");
        book.Text(book.sheetL(), 6, 16, "15");
        book.Amount(book.sheetL(), 6, 17, 150.08);
        book.Text(book.sheetL(), 7, 2, "Petras & sūnūs");
        // The code stands in column D here and in column C for Jonas. SmallBookRows shows the
        // difference in slot 2, which is "2" for this line and "1" for his.
        book.Number(book.sheetL(), 7, 4, 302456789);
        // This line's two small amounts end in a single expected amount of 2,35, although rounding
        // 2.3449 straight to two decimals would give 2,34.
        book.Amount(book.sheetL(), 7, 10, 0.004);
        book.Amount(book.sheetL(), 7, 12, 2.3449);
        book.Number(book.sheetL(), 7, 13, 123);
        // a formula counts by its cached result (0-based row 6 is sheet row 7, column Q)
        worksheet_write_formula_num(book.sheetL(), 6, 16, "=L7*0.15", nullptr, 0.35);
        // Blanks around the name, capitals and "01" in place of "1" must not make a new line: it
        // joins row 6. The amounts become 1000.5 + 499.5 = 1500,00 and 150.08 + 74.92 = 225,00.
        book.Text(book.sheetL(), 8, 2, " JONAS JONAITIS ");
        book.Text(book.sheetL(), 8, 3, "38001010009");
        book.Amount(book.sheetL(), 8, 8, 499.5);
        book.Text(book.sheetL(), 8, 9, "01");
        book.Amount(book.sheetL(), 8, 17, 74.92);
        book.Text(book.sheetU(), 6, 2, "John Smith");
        book.Text(book.sheetU(), 6, 3, "GB");
        // The address keeps its small letters in the expected row and is only escaped, unlike the
        // name, which is also put in capitals.
        book.Text(book.sheetU(), 6, 4, "London & Co");
        book.Text(book.sheetU(), 6, 7, "GB123");
        book.Amount(book.sheetU(), 6, 15, 100);
        book.Number(book.sheetU(), 6, 16, 7);
        // libxlsxwriter writes the package when the workbook is closed, so the path can be read
        // only after this.
        book.Close();
        return path;
    }

    // The rows SmallBook must give, with text as it stands in the declaration: already escaped,
    // and with only ASCII letters raised, so "Petras & sūnūs" becomes "PETRAS &amp; SūNūS".
    // Jonas's two sheet lines are one row at the place of the first. Change these rows together
    // with SmallBook.
    RowLists SmallBookRows()
    {
        RowLists lists;
        lists.EilutesL.push_back(
            Row({"38001010009", "1", "JONAS JONAITIS", "A", "01", "", "", "1500,00", "15", "225,00"}));
        lists.EilutesL.push_back(
            Row({"302456789", "2", "PETRAS &amp; SūNūS", "A", "12", "N", "D", "2,35", "0", "0,35"}));
        lists.EilutesU.push_back(Row(
            {"GB123", "1", "JOHN SMITH", "B", "07", "", "", "100,00", "0", "0,00", "GB", "London &amp; Co", "", ""}));
        return lists;
    }

    // Gives the bytes a declaration of these rows should have. The default empty header is for a
    // declaration made from a workbook alone; the supplement test passes a filled one, because
    // there the earlier file's payer name must win over the selection's.
    static std::string Document(const RowLists& lists, const PayerSelection& selection,
                                const DocumentHeader& header = {})
    {
        std::ostringstream out;
        WriteDeclaration(out, lists, selection, header);
        return out.str();
    }

    // Must be declared before dir_, which is initialised from it: members are built in the order
    // of their declaration.
    test::TempDir folder_;
    fs::path dir_ = folder_.path();
    std::string out_;
    std::string err_;
};

TEST_F(CliTest, GeneratesTheDeclarationOfTheWorkbook)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    // A fatal assertion, because without a written file the comparison below would say nothing
    // about the rows.
    ASSERT_EQ(Run(Generate(SmallBook(), output)), kExitWritten) << err_;
    EXPECT_EQ(err_, "");
    // The payer name is passed as typed, in small letters and unescaped; the writer turns it into
    // the form the file holds.
    const PayerSelection selection{"uab \"Bandymas\" & co", "123456789", "2023"};
    EXPECT_EQ(ReadBytes(output), Document(SmallBookRows(), selection));
}

TEST_F(CliTest, TerminalProgressIsClearedBeforeAnythingElseIsSaid)
{
    std::ostringstream out;
    std::ostringstream err;
    // The output folder does not exist, so the run fails after the workbook was read. That puts
    // both the progress text and an error message on the same stream, in the order under test.
    const std::vector<std::string> args = Generate(SmallBook(), dir_ / "nėra" / "GPM312.ffdata");
    EXPECT_EQ(RunCli(args, out, err, true), kExitFileError);
    // the first line read shows, the line is wiped once the sheets are read, the message follows
    const std::string progress = "\rPatikriname įrašus: 1\x1b[K\r\x1b[K";
    // "\r" goes back to the start of the line and "\x1b[K" erases from there to its end, so
    // nothing of the progress text is left in front of the message.
    EXPECT_EQ(err.str().substr(0, progress.size()), progress);
    EXPECT_EQ(err.str().substr(progress.size()).rfind("Nepavyko įrašyti failo ", 0), 0u) << err.str();
}

TEST_F(CliTest, DecimalPointGivesTheSameDocument)
{
    const fs::path book = SmallBook();
    ASSERT_EQ(Run(Generate(book, dir_ / "comma.ffdata")), kExitWritten) << err_;
    auto args = Generate(book, dir_ / "point.ffdata");
    // The amounts in SmallBook are numeric cells, not typed text, so the separator has nothing to
    // change in them. The declaration has a decimal comma in both runs.
    args[9] = ".";
    ASSERT_EQ(Run(args), kExitWritten) << err_;
    EXPECT_EQ(ReadBytes(dir_ / "point.ffdata"), ReadBytes(dir_ / "comma.ffdata"));
}

TEST_F(CliTest, SupplementAddsTheWorkbookToTheFileRows)
{
    const fs::path first = dir_ / "pirmas.ffdata";
    ASSERT_EQ(Run(Generate(SmallBook(), first)), kExitWritten) << err_;

    const fs::path more = dir_ / "papildymas.xlsx";
    {
        TemplateBook book(more);
        // The same code, name and income type as a line of the first file, so it is added to that
        // line. "Naujas" has neither code nor type and matches nothing there.
        book.Text(book.sheetL(), 6, 2, "Jonas Jonaitis");
        book.Text(book.sheetL(), 6, 3, "38001010009");
        book.Amount(book.sheetL(), 6, 8, 100);
        book.Text(book.sheetL(), 6, 9, "1");
        book.Amount(book.sheetL(), 6, 17, 15);
        book.Text(book.sheetL(), 7, 2, "Naujas");
        book.Amount(book.sheetL(), 7, 8, 5);
        book.Close();
    }
    const fs::path second = dir_ / "antras.ffdata";
    // The payer code and year equal those in the first file, or the run would be refused. The name
    // differs, which is allowed and lets the header check show which of the two names is kept.
    ASSERT_EQ(Run({"generate", more.string(), "--payer-name", "Kitas", "--payer-code", "123456789", "--year", "2023",
                   "--supplement", first.string(), "--decimal-separator", ",", "-o", second.string()}),
              kExitWritten)
        << err_;

    RowLists expected = SmallBookRows();
    // A copy of the file's row with new sums: 1500 + 100 = 1600,00 and 225 + 15 = 240,00.
    TEilute jonas = expected.EilutesL[0];
    jonas.slot(8) = "1600,00";
    jonas.slot(10) = "240,00";
    // The file's rows come first in their own order and the new row follows. The annex U row is
    // carried over although the second workbook has no line for it.
    RowLists summed;
    summed.EilutesL.push_back(jonas);
    summed.EilutesL.push_back(expected.EilutesL[1]);
    summed.EilutesL.push_back(Row({"", "", "NAUJAS", "A", "", "", "", "5,00", "0", "0,00"}));
    summed.EilutesU.push_back(expected.EilutesU[0]);
    // the header page keeps the file's payer name
    DocumentHeader header;
    // Header fields hold the text as it stands in the file, in capitals and escaped, unlike the
    // raw name in PayerSelection.
    header.mmPavad = "UAB &quot;BANDYMAS&quot; &amp; CO";
    header.mmId = "123456789";
    header.mmMetai = "2023";
    EXPECT_EQ(ReadBytes(second), Document(summed, PayerSelection{"Kitas", "123456789", "2023"}, header));
}

// one payer per declaration: a supplement made for another payer code or year writes nothing
TEST_F(CliTest, SupplementOfAnotherPayerOrYearIsRefused)
{
    const fs::path book = SmallBook();
    const fs::path supplement = dir_ / "pirmas.ffdata";
    struct Case {
        const char* what;
        PayerSelection made;  // the supplement's header
        const char* code;
        const char* year;
        int exit;
        std::string said;
    };
    // The payer name is the same throughout, so code and year alone decide. A message gives both
    // pairs, the file's and the chosen one, even when just one part differs. In the last case the
    // file's code and year are empty, which contradicts nothing, so the supplement is accepted.
    const Case cases[] = {
        {"another payer and year",
         {"UAB Alfa", "304567891", "2024"},
         "111111111",
         "2025",
         kExitUsage,
         "Papildoma deklaracija pateikta mokėtojo 304567891 už 2024 m., o pasirinktas 111111111 už 2025 m. "
         "Pasirinkite tą patį mokėtoją ir metus.\n"},
        {"another year",
         {"UAB Alfa", "111111111", "2024"},
         "111111111",
         "2025",
         kExitUsage,
         "Papildoma deklaracija pateikta mokėtojo 111111111 už 2024 m., o pasirinktas 111111111 už 2025 m. "
         "Pasirinkite tą patį mokėtoją ir metus.\n"},
        {"another payer",
         {"UAB Alfa", "304567891", "2025"},
         "111111111",
         "2025",
         kExitUsage,
         "Papildoma deklaracija pateikta mokėtojo 304567891 už 2025 m., o pasirinktas 111111111 už 2025 m. "
         "Pasirinkite tą patį mokėtoją ir metus.\n"},
        {"the same", {"UAB Alfa", "111111111", "2025"}, "111111111", "2025", kExitWritten, ""},
        {"no payer code nor year in the file", {"UAB Alfa", "", ""}, "111111111", "2025", kExitWritten, ""},
    };
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Run reads it.
        std::ofstream(supplement, std::ios::binary) << Document(SmallBookRows(), c.made);
        const fs::path output = dir_ / "antras.ffdata";
        // Takes away what an earlier round wrote, so that the existence checks below speak for
        // this round.
        fs::remove(output);
        EXPECT_EQ(Run({"generate", book.string(), "--payer-name", "UAB Alfa", "--payer-code", c.code, "--year", c.year,
                       "--supplement", supplement.string(), "-o", output.string()}),
                  c.exit)
            << c.what << ": " << err_;
        if (c.exit == kExitUsage) {
            EXPECT_EQ(err_, c.said) << c.what;
            EXPECT_FALSE(fs::exists(output)) << c.what;
        } else {
            EXPECT_TRUE(fs::exists(output)) << c.what;
        }
    }
}

TEST_F(CliTest, WorkbookWithoutLinesWritesNothing)
{
    const fs::path path = dir_ / PathFromUtf8("tuščias.xlsx");
    // Makes a workbook without a single payment line. It opens and reads well, so the outcome must
    // be the exit code for no rows and not the one for a file error.
    TemplateBook(path).Close();
    const fs::path output = dir_ / "GPM312.ffdata";
    EXPECT_EQ(Run(Generate(path, output)), kExitNoRows);
    // The message gives the file's name without its folder, and the Lithuanian letters must come
    // through as UTF-8.
    EXPECT_EQ(err_, "\"tuščias.xlsx\" faile įrašų nerasta.\n");
    EXPECT_FALSE(fs::exists(output));
}

// why there are no lines, or which sheet gave none
TEST_F(CliTest, MissingSheetsAreSaid)
{
    // Name, code, amount and income type are all filled in. A missing one could bring a warning
    // from the workbook check, and err_ is compared as a whole below.
    const std::string line =
        "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>Jonas</t></is></c>"
        "<c r=\"C6\" t=\"inlineStr\"><is><t>38001010009</t></is></c><c r=\"H6\"><v>5</v></c>"
        "<c r=\"I6\" t=\"inlineStr\"><is><t>1</t></is></c></row>";
    struct Case {
        const char* sheet;
        int exit;
        std::string said;
    };
    const Case cases[] = {
        {"Lapas1", kExitNoRows,
         "\"knyga.xlsx\" faile įrašų nerasta.\n"
         "Ieškota lapų „GPM312 L“ ir „GPM312 U“, o darbaknygėje yra lapas „Lapas1“.\n"},
        {"GPM312 L", kExitWritten, "Pastaba: lapo „GPM312 U“ darbaknygėje nėra, jo eilučių deklaracijoje nėra.\n"},
    };
    for (const Case& c : cases) {
        test::Parts parts = test::MinimalParts(line);
        // Renames the sheet in the workbook part; 8 is the length of "GPM312 L". The second case
        // puts the same name back, which leaves a book that has sheet L but no sheet U.
        for (auto& [name, content] : parts)
            if (name == "xl/workbook.xml")
                content.replace(content.find("GPM312 L"), 8, c.sheet);
        const fs::path book = dir_ / "knyga.xlsx";
        std::ofstream(book, std::ios::binary) << test::MakeZip(parts);
        EXPECT_EQ(Run(Generate(book, dir_ / "GPM312.ffdata")), c.exit) << c.sheet;
        EXPECT_EQ(err_, c.said) << c.sheet;
    }
}

TEST_F(CliTest, ExampleWorkbookMergesItsRepeatedPayments)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    ASSERT_EQ(Run(Generate(fs::path(SOMVARA_PROGRAM_DIR) / "examples" / "pavyzdys.xlsx", output)), kExitWritten)
        << err_;
    RowLists lists;
    DocumentHeader header;
    // Reads the written declaration back with the program's own reader. Text stays escaped in the
    // rows, which is why a name below is expected with &quot; in it.
    ImportFFData(output, lists, header);
    ASSERT_EQ(lists.EilutesL.size(), 13u);
    ASSERT_EQ(lists.EilutesU.size(), 3u);
    EXPECT_EQ(lists.EilutesL[0].slot(3), "JONAS PETRAITIS");
    EXPECT_EQ(lists.EilutesL[0].slot(8), "3750,00");
    // Lithuanian letters keep their case while ASCII ones are raised, as in SmallBookRows.
    EXPECT_EQ(lists.EilutesL[2].slot(3), "UAB &quot;VėJO MALūNAS&quot;");
    EXPECT_EQ(lists.EilutesL[3].slot(5), "08");
    EXPECT_EQ(lists.EilutesU[0].slot(8), "4800,00");
}

TEST_F(CliTest, LithuanianFolderHoldsTheWorkbookTheSupplementAndTheOutput)
{
    const fs::path folder = dir_ / PathFromUtf8("Žydrūnė") / PathFromUtf8("Dokumentai");
    fs::create_directories(folder);
    const fs::path book = folder / PathFromUtf8("išmokos ąčęėįšųūž.xlsx");
    // The workbook is written under a plain name and then copied, so it is the program under test
    // that has to open the path with Lithuanian letters.
    fs::copy_file(SmallBook(), book);
    const fs::path first = folder / PathFromUtf8("pirmoji žymė.ffdata");
    ASSERT_EQ(Run(Generate(book, first)), kExitWritten) << err_;

    // the workbook's lines summed into the same lines read back from the first file
    const fs::path second = folder / PathFromUtf8("papildyta ūžė.ffdata");
    std::vector<std::string> args = Generate(book, second);
    // Utf8Path hands the path over as UTF-8 text, the encoding in which the tests expect paths and
    // messages.
    args.insert(args.end(), {"--supplement", Utf8Path(first)});
    ASSERT_EQ(Run(args), kExitWritten) << err_;
    RowLists lists;
    DocumentHeader header;
    ImportFFData(second, lists, header);
    // The same workbook is added to its own declaration, so there are still two rows and the sums
    // double: 2 × 1500 = 3000,00 and 2 × 225 = 450,00.
    ASSERT_EQ(lists.EilutesL.size(), 2u);
    EXPECT_EQ(lists.EilutesL[0].slot(8), "3000,00");
    EXPECT_EQ(lists.EilutesL[0].slot(10), "450,00");

    // an .xls workbook is opened by another reader
    const fs::path xls = folder / PathFromUtf8("langeliai ąč.xls");
    fs::copy_file(fs::path(SOMVARA_TEST_DATA_DIR) / "workbook" / "data" / "cells.xls", xls);
    EXPECT_EQ(Run({"cells", Utf8Path(xls), "--decimal-separator", ","}), kExitWritten) << err_;
    EXPECT_NE(out_, "");
}

// One file that is no readable workbook, with what has to be said about it. Some names and
// contents disagree on purpose, such as plain text in an .xlsx and a web page in an .xls: the
// contents must decide the message.
struct BadInput {
    const char* what;
    const char* fileName;
    std::string contents;  // empty: the file does not exist
    const char* detail;    // the line under the message, after the file's path; then a technical line, if any
};

TEST_F(CliTest, UnreadableWorkbookIsAFileErrorSayingWhatTheFileIs)
{
    std::string valid = ReadBytes(SmallBook());
    // Half of a zip file lacks its directory, which stands at the end, so the truncated case is
    // recognised as damaged. The Excel 4.0 sample is built with an explicit length because its
    // bytes include zeros, where a plain C string would stop.
    const std::vector<BadInput> inputs = {
        {"missing", "nėra.xlsx", "", "nepavyksta atverti failo: tokio failo nėra"},
        {"text", "tekstas.xlsx", "Vardas;Suma\nJonas;100\n",
         "tekstinis failas (CSV), ne Excel darbaknygė — atverkite skaičiuoklės programa ir išsaugokite kaip .xlsx"},
        {"truncated zip", "nukirstas.xlsx", valid.substr(0, valid.size() / 2),
         "pažeistas failas\nTechninė informacija: no readable zip directory (truncated or not a workbook)"},
        {"Excel 4.0", "senas.xls", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10),
         "senas Excel formatas (Excel 4.0) — išsaugokite kaip .xlsx"},
        {"binary workbook", "dvejetainė.xlsb",
         test::MakeZip({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "\x83\x01"}}),
         "dvejetainė Excel darbaknygė (.xlsb) nepalaikoma — išsaugokite kaip .xlsx"},
        {"OpenDocument spreadsheet without its content", "skaičiuoklė.ods",
         test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
         "pažeistas failas\nTechninė informacija: the OpenDocument package has no content.xml"},
        {"web page", "eksportas.xls", "<html><body><table><tr><td>1</td></tr></table></body></html>",
         "tinklalapis (HTML), ne Excel darbaknygė — atverkite skaičiuoklės programa ir išsaugokite kaip .xlsx"},
    };
    for (const auto& input : inputs) {
        const fs::path path = dir_ / PathFromUtf8(input.fileName);
        // For the missing file nothing is created, so the path stays free and opening it fails.
        if (!input.contents.empty())
            std::ofstream(path, std::ios::binary) << input.contents;
        const fs::path output = dir_ / "GPM312.ffdata";
        EXPECT_EQ(Run(Generate(path, output)), kExitFileError) << input.what;
        // The first line gives the bare file name and the next one the full path with the reason.
        // Both are compared exactly, including the final line break, so any extra output would
        // fail the test.
        const std::string first = std::string("Blogai užpildytas failas ") + input.fileName + "\n";
        EXPECT_EQ(err_.substr(0, first.size()), first) << input.what;
        EXPECT_EQ(err_.substr(first.size()), path.string() + ": " + input.detail + "\n") << input.what;
        EXPECT_FALSE(fs::exists(output)) << input.what;
    }
}

TEST_F(CliTest, ErrorCellPartWayFailsTheGenerationNamingTheCell)
{
    const fs::path path = dir_ / "klaida.xlsx";
    // Row 6 is sound and row 7 holds an error value in its amount, so the failure comes after a
    // line has already been read. What was collected until then must not be written.
    std::ofstream(path, std::ios::binary) << test::MakeZip(test::MinimalParts(
        R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c><c r="H6"><v>10</v></c></row>)"
        R"(<row r="7"><c r="B7" t="inlineStr"><is><t>Ona</t></is></c><c r="H7" t="e"><v>#N/A</v></c></row>)"));
    const fs::path output = dir_ / "GPM312.ffdata";
    EXPECT_EQ(Run(Generate(path, output)), kExitFileError);
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas klaida.xlsx\n", 0), 0u) << err_;
    // The sheet and cell must be named, so that the user can find the bad value in a long
    // workbook.
    EXPECT_NE(err_.find("GPM312 L!H7"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CliTest, SupplementThatIsNoDeclarationIsAFileErrorAndWritesNothing)
{
    // The optional keeps a missing file apart from an existing empty one: nullopt creates nothing,
    // "" creates a file of zero bytes. The UTF-16 sample has an explicit length of 10 because
    // every second character in it is a zero byte.
    const struct {
        const char* file;
        std::optional<std::string> bytes;  // none: no such file
        const char* detail;
    } cases[] = {
        {"nėra.ffdata", std::nullopt, "nepavyksta perskaityti deklaracijos: tokio failo nėra"},
        {"tuščias.ffdata", "", "failas tuščias"},
        {"utf16.ffdata", std::string("\xFF\xFE<\0F\0F\0D\0", 10), "UTF-16"},
        {"šiukšlės.ffdata", "garbage\n<Field Name=\"L3-1\">A</Field>\n", "nėra FFData dokumentas"},
    };
    const fs::path book = SmallBook();
    for (const auto& c : cases) {
        const fs::path output = dir_ / "GPM312.ffdata";
        if (c.bytes)
            std::ofstream(dir_ / PathFromUtf8(c.file), std::ios::binary) << *c.bytes;
        auto args = Generate(book, output);
        args.push_back("--supplement");
        args.push_back(Utf8Path(dir_ / PathFromUtf8(c.file)));
        EXPECT_EQ(Run(args), kExitFileError) << c.file;
        // The workbook itself is fine here, so the message has to name the supplement.
        EXPECT_EQ(err_.rfind(std::string("Blogai užpildytas failas ") + c.file + "\n", 0), 0u) << err_;
        EXPECT_NE(err_.find(c.detail), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(output)) << c.file;
    }
}

TEST_F(CliTest, UnwritableOutputIsAWriteFailureAndKeepsTheEarlierFile)
{
    const fs::path book = SmallBook();
    fs::create_directory(dir_ / "aplankas");
    std::ofstream(dir_ / "senas.ffdata", std::ios::binary) << "earlier";
    // On POSIX systems a rename can replace a read-only file, because that needs rights on the
    // folder and not on the file. The case below expects a refusal with EACCES all the same, so
    // write protection of the old declaration counts.
    fs::permissions(dir_ / "senas.ffdata", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const struct {
        fs::path output;
        int errorNumber;
    } cases[] = {
        {dir_ / "nėra" / "GPM312.ffdata", ENOENT},
        {dir_ / "aplankas", EISDIR},
        {dir_ / "knyga.xlsx" / "GPM312.ffdata", ENOTDIR},
        {dir_ / "senas.ffdata", EACCES},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(Generate(book, c.output)), kExitFileError) << c.output;
        // the workbook was read fine: the message names the file that could not be written
        EXPECT_EQ(err_,
                  "Nepavyko įrašyti failo " + c.output.string() + "\n" + WriteFailureReason(c.errorNumber) + "\n");
    }
    EXPECT_EQ(ReadBytes(dir_ / "senas.ffdata"), "earlier");
    // The folder that was named as output must not be left with a partial or temporary file in it.
    EXPECT_TRUE(fs::is_empty(dir_ / "aplankas"));
}

// -o replaces what it names, as scripts expect; --keep-previous first keeps a different earlier
// file in ankstesnės beside it, with its summary page, and says where
TEST_F(CliTest, OutputIsReplacedUnlessTheEarlierIsToBeKept)
{
    const fs::path book = SmallBook();
    // Another payer and year than Generate uses, so the old declaration differs from the new one.
    // Its own code and year must appear in the name it is kept under, not those of the new run.
    const std::string earlier = Document(SmallBookRows(), {"UAB SENAS", "304567891", "2024"});
    const struct {
        const char* what;
        std::vector<std::string> extra;
    } cases[] = {{"replaced", {}}, {"kept", {"--keep-previous"}}};
    for (const auto& c : cases) {
        const fs::path folder = dir_ / c.what;
        fs::create_directory(folder);
        const fs::path output = folder / "deklaracija.ffdata";
        const fs::path page = folder / "puslapis.html";
        std::ofstream(output, std::ios::binary) << earlier;
        std::ofstream(page, std::ios::binary) << "earlier page";
        // Set after the contents are written, because writing would change the time again. The
        // kept file's name ends with this time, so the test can predict it.
        test::SetKnownModificationTime(output);
        std::vector<std::string> args = Generate(book, output);
        args.insert(args.end(), {"--summary", page.string()});
        args.insert(args.end(), c.extra.begin(), c.extra.end());

        ASSERT_EQ(Run(args), kExitWritten) << c.what << ": " << err_;
        EXPECT_EQ(ReadBytes(output), Document(SmallBookRows(), {"uab \"Bandymas\" & co", "123456789", "2023"}))
            << c.what;
        EXPECT_NE(ReadBytes(page), "earlier page") << c.what;
        const fs::path keptFolder = folder / PathFromUtf8("ankstesnės");
        if (c.extra.empty()) {
            EXPECT_FALSE(fs::exists(keptFolder)) << c.what;
            EXPECT_EQ(err_, "") << c.what;
            continue;
        }
        // The name is built from the output's stem, the old header's code and year and the old
        // file's time. The page kept with it has the same stem with " santrauka" added.
        const std::string stem = std::string("deklaracija 304567891 2024 ") + test::kKnownModificationStamp;
        const fs::path kept = keptFolder / PathFromUtf8(stem + ".ffdata");
        EXPECT_EQ(ReadBytes(kept), earlier) << c.what;
        EXPECT_EQ(ReadBytes(keptFolder / PathFromUtf8(stem + " santrauka.html")), "earlier page") << c.what;
        EXPECT_EQ(err_, "Ankstesnis failas perkeltas į " + Utf8Path(kept) + "\n") << c.what;
    }
    // only generate writes a declaration to keep
    EXPECT_EQ(Run({"check", book.string(), "--keep-previous"}), kExitUsage);
}

TEST_F(CliTest, OutputOverAnInputIsRefusedBeforeAnythingIsRead)
{
    const fs::path book = SmallBook();
    const std::string bookBytes = ReadBytes(book);
    const fs::path declaration = dir_ / "senas.ffdata";
    // These bytes are no declaration. If the supplement were read before the paths are compared,
    // the run would end as a file error and not with the usage code expected below.
    std::ofstream(declaration, std::ios::binary) << "earlier";
    fs::create_directory(dir_ / "sub");
    fs::create_hard_link(book, dir_ / "kita.xlsx");
    // symbolic links where the system makes them (Windows lets only some users)
    std::error_code noLinks;
    // This overload reports a failure in noLinks and does not throw. The second link is tried only
    // if the first succeeded, so noLinks tells whether both exist.
    fs::create_symlink(book, dir_ / "nuoroda.xlsx", noLinks);
    if (!noLinks)
        fs::create_symlink("senas.ffdata", dir_ / "nuoroda.ffdata", noLinks);
    // Comparing path texts would miss most of these cases: the same file is reached through dots,
    // another folder, a relative path or a link. The hard link has a different name and no link
    // target to follow, so the files themselves must be compared.
    const struct {
        const char* what;
        fs::path output;
        bool supplementGiven;
        const char* message;
        bool symbolicLink = false;
    } cases[] = {
        {"same path", book, false, "rezultatas sutampa su darbaknyge"},
        {"dot folder", dir_ / "." / "knyga.xlsx", false, "rezultatas sutampa su darbaknyge"},
        {"through another folder", dir_ / "sub" / ".." / "knyga.xlsx", false, "rezultatas sutampa su darbaknyge"},
        {"relative to the working folder", fs::relative(book), false, "rezultatas sutampa su darbaknyge"},
        {"symbolic link", dir_ / "nuoroda.xlsx", false, "rezultatas sutampa su darbaknyge", true},
        {"hard link", dir_ / "kita.xlsx", false, "rezultatas sutampa su darbaknyge"},
        {"the supplement", declaration, true, "rezultatas sutampa su papildoma deklaracija"},
        {"link to the supplement", dir_ / "nuoroda.ffdata", true, "rezultatas sutampa su papildoma deklaracija", true},
    };
    for (const auto& c : cases) {
        // no link without links; no relative path to a workbook on another drive
        if ((c.symbolicLink && noLinks) || c.output.empty())
            continue;
        auto args = Generate(book, c.output);
        if (c.supplementGiven) {
            args.push_back("--supplement");
            args.push_back(declaration.string());
        }
        EXPECT_EQ(Run(args), kExitUsage) << c.what;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.what << ": " << err_;
    }
    // Neither input may have been touched by the refused runs, not even opened for writing and
    // emptied.
    EXPECT_EQ(ReadBytes(book), bookBytes);
    EXPECT_EQ(ReadBytes(declaration), "earlier");
    // a different file beside them is written as usual
    EXPECT_EQ(Run(Generate(book, dir_ / "naujas.ffdata")), kExitWritten) << err_;
}

// Ona twice (the second summed), an amount typed with a point, a line without a name
// and a bad check digit.
fs::path BookWithSlips(const fs::path& dir)
{
    const fs::path path = dir / "slydimai.xlsx";
    TemplateBook book(path);
    book.Text(book.sheetL(), 6, 2, "Ona");
    book.Text(book.sheetL(), 6, 3, "48807230787");
    book.Amount(book.sheetL(), 6, 8, 10);
    book.Text(book.sheetL(), 6, 9, "1");
    book.Text(book.sheetL(), 7, 2, "Ona");
    book.Text(book.sheetL(), 7, 3, "48807230787");
    // Typed as text with a point. When "," is the separator this is no number and counts as 0, so
    // the row gives nothing in class A, but its amount in column J still gives a class B line.
    book.Text(book.sheetL(), 7, 8, "12.30");
    book.Amount(book.sheetL(), 7, 10, 5);
    book.Text(book.sheetL(), 7, 11, "1");
    book.Text(book.sheetL(), 8, 2, "Ona");
    book.Text(book.sheetL(), 8, 3, "48807230787");
    // Matches row 6 in code, name, class and type, so the two are summed: 10 + 1 = 11,00. Row 7
    // between them does not prevent that.
    book.Amount(book.sheetL(), 8, 8, 1);
    book.Text(book.sheetL(), 8, 9, "1");
    // An amount with no name beside it: the row is left out of the declaration, and the check has
    // to warn about it.
    book.Amount(book.sheetL(), 9, 8, 7);
    book.Text(book.sheetL(), 10, 2, "Rimas");
    // Weights 1 to 9 and then 1 over the first ten digits add up to 110, which 11 divides evenly,
    // so the check digit should be 0 and not 1.
    book.Text(book.sheetL(), 10, 3, "38503120451");
    book.Amount(book.sheetL(), 10, 8, 3);
    book.Text(book.sheetL(), 10, 9, "2");
    book.Close();
    return path;
}

TEST_F(CliTest, CheckListsWarningsFirstThenNotesAndWritesNothing)
{
    const fs::path book = BookWithSlips(dir_);
    // Counting the folder's entries before and after shows that check leaves no new file behind,
    // whatever it might be called.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    EXPECT_EQ(Run({"check", book.string(), "--decimal-separator", ","}), kExitWarnings) << err_;
    // Warnings come first in sheet order, then notes, so row 8 follows row 10. Rows 6, 7, 8 and 10
    // have names, which makes 4; one of them is summed, which leaves 3 declaration lines. The
    // three notes are the summed row and one line for each of the two sheets.
    EXPECT_EQ(out_,
              "GPM312 L!H7: Suma „12.30“ nėra skaičius (dešimtainis skyriklis „.“, o skaitomas „,“) – laikoma 0; "
              "turbūt turėta omenyje 12,30.\n"
              "GPM312 L!B9: Eilutė be vardo praleista, nors joje yra suma ar kodas.\n"
              "GPM312 L!C10: Asmens kodo 38503120451 kontrolinis skaitmuo turėtų būti 0.\n"
              "GPM312 L!B8: Eilutė sudėta su 6 eilute (tas pats kodas, vardas, klasė, pajamų rūšis ir žymos).\n"
              "GPM312 L: Perskaitytos 6–20 eilutės: eilučių su vardu 4, deklaracijos eilučių įrašyta 3, sudėta su "
              "ankstesnėmis 1.\n"
              "GPM312 U: Perskaitytos 6–15 eilutės: eilučių su vardu 0, deklaracijos eilučių įrašyta 0, sudėta su "
              "ankstesnėmis 0.\n"
              "Iš viso: 3 įspėjimai, 3 pastabos.\n");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
}

TEST_F(CliTest, CheckOfACleanWorkbookExitsWithZero)
{
    EXPECT_EQ(Run({"check", SmallBook().string(), "--decimal-separator", ","}), kExitWritten) << out_;
    // Notes do not change the exit code. The three here are Jonas's summed line and the reading
    // summaries of sheets L and U.
    EXPECT_NE(out_.find("Iš viso: 0 įspėjimų, 3 pastabos.\n"), std::string::npos) << out_;
    // the bundled example shows a sound workbook: its personal codes carry valid check digits
    const fs::path example = fs::path(SOMVARA_PROGRAM_DIR) / "examples" / "pavyzdys.xlsx";
    EXPECT_EQ(Run({"check", example.string(), "--decimal-separator", ","}), kExitWritten) << out_;
    EXPECT_NE(out_.find("Iš viso: 0 įspėjimų"), std::string::npos) << out_;
}

// the hint can be pasted back into a shell: a path with blanks is quoted
TEST_F(CliTest, HintQuotesAPathWithBlanks)
{
    const fs::path folder = dir_ / "Mano dokumentai";
    fs::create_directory(folder);
    const fs::path book = folder / "didelis 200000.xlsx";
    // The hint appears along with warnings, so a workbook with slips is needed; it is moved to a
    // path with a blank in it.
    fs::rename(BookWithSlips(dir_), book);
    ASSERT_EQ(Run(Generate(book, dir_ / "GPM312.ffdata")), kExitWritten) << err_;
    const std::string path = Utf8Path(book);
    // Shells differ in how they quote, so single and double quotes are both accepted. The path
    // without any quotes matches neither form.
    const bool quoted =
        err_.find("Visus parodo: somvara-cli check '" + path + "' --decimal-separator ,\n") != std::string::npos ||
        err_.find("Visus parodo: somvara-cli check \"" + path + "\" --decimal-separator ,\n") != std::string::npos;
    EXPECT_TRUE(quoted) << err_;
}

TEST_F(CliTest, GenerateShowsTheFirstWarningsAndStillWrites)
{
    const fs::path book = BookWithSlips(dir_);
    const fs::path output = dir_ / "GPM312.ffdata";
    // The same workbook makes check end with kExitWarnings. For generate the warnings are just
    // shown and the exit code still says that the file was written.
    ASSERT_EQ(Run(Generate(book, output)), kExitWritten) << err_;
    EXPECT_EQ(err_.rfind("Darbaknygės patikra: 3 įspėjimai.\nGPM312 L!H7: ", 0), 0u) << err_;
    // The suggested command repeats the separator, because without it "12.30" might be read
    // differently and the list of warnings would not be the same.
    EXPECT_NE(err_.find("Visus parodo: somvara-cli check " + book.string() + " --decimal-separator ,\n"),
              std::string::npos)
        << err_;
    // the declaration is the one the rows give, warnings or not
    RowLists rows;
    // Ona's class A amount is 10 + 1 = 11,00, with nothing added for the text "12.30". The
    // nameless amount of 7 appears in no row.
    rows.EilutesL.push_back(Row({"48807230787", "1", "ONA", "A", "01", "", "", "11,00", "0", "0,00"}));
    rows.EilutesL.push_back(Row({"48807230787", "1", "ONA", "B", "01", "", "", "5,00", "0", "0,00"}));
    rows.EilutesL.push_back(Row({"38503120451", "1", "RIMAS", "A", "02", "", "", "3,00", "0", "0,00"}));
    EXPECT_EQ(ReadBytes(output), Document(rows, PayerSelection{"uab \"Bandymas\" & co", "123456789", "2023"}));
}

TEST_F(CliTest, GenerateShortensALongListOfWarnings)
{
    const fs::path path = dir_ / "be_kodu.xlsx";
    {
        TemplateBook book(path);
        // Eight rows, 6 to 13, each without a recipient code and so with one warning apiece.
        for (int r = 6; r < 6 + 8; ++r) {
            book.Text(book.sheetL(), r, 2, ("Vardas " + std::to_string(r)).c_str());
            book.Amount(book.sheetL(), r, 8, 1);
            book.Text(book.sheetL(), r, 9, "1");
        }
        book.Close();
    }
    ASSERT_EQ(Run(Generate(path, dir_ / "GPM312.ffdata")), kExitWritten) << err_;
    EXPECT_EQ(err_.rfind("Darbaknygės patikra: 8 įspėjimai.\n", 0), 0u) << err_;
    // Five warnings are shown, for C6 to C10, and the other 8 - 5 = 3 are given as a number. The
    // search for C11 below makes sure that the list really stops there.
    EXPECT_NE(err_.find("GPM312 L!C10: Nenurodytas gavėjo kodas (identifikatorius).\n… ir dar 3\n"), std::string::npos)
        << err_;
    EXPECT_EQ(err_.find("GPM312 L!C11"), std::string::npos) << err_;
}

TEST_F(CliTest, StrictGenerateWritesNothingWhenWarned)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    auto args = Generate(BookWithSlips(dir_), output);
    args.push_back("--strict");
    EXPECT_EQ(Run(args), kExitWarnings);
    EXPECT_NE(err_.find("Deklaracija neįrašyta"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(output));
    // SmallBook has notes but no warnings, so this second run shows that --strict is not stopped
    // by notes.
    args = Generate(SmallBook(), output);
    args.push_back("--strict");
    EXPECT_EQ(Run(args), kExitWritten) << err_;
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(CliTest, CheckOfAnUnreadableWorkbookIsAFileError)
{
    EXPECT_EQ(Run({"check", Utf8Path(dir_ / PathFromUtf8("nėra.xlsx"))}), kExitFileError);
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas nėra.xlsx\n", 0), 0u) << err_;
    // The message belongs on the error stream; the output stream stays empty, so a script reading
    // it gets no half report.
    EXPECT_EQ(out_, "");
}

TEST_F(CliTest, UsageErrorsExitWithTwoSayingWhyInLithuanian)
{
    // The workbooks and declarations named here do not exist in the test. A command line must
    // therefore be judged before any file is opened, or these runs would end with a file error.
    // The last case shows that the form --option=value is understood and refused for a switch that
    // takes no value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "nenurodyta komanda"},
        {{"make"}, "nežinoma komanda: make"},
        {{"generate", "--payer-name", "A", "--payer-code", "1", "--year", "2023"}, "nenurodyta darbaknygė"},
        {{"generate", "b.xlsx", "--payer-code", "1", "--year", "2023"}, "trūksta parinkties --payer-name"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--year", "2023"}, "trūksta parinkties --payer-code"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1"}, "trūksta parinkties --year"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year"},
         "parinkčiai --year trūksta reikšmės"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "23"},
         "metai turi būti keturi skaitmenys: 23"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "--decimal-separator", ";"},
         "dešimtainis skyriklis turi būti \",\" arba \".\": ;"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "--colour", "x"},
         "nežinoma parinktis: --colour"},
        {{"generate", "b.xlsx", "c.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023"},
         "nurodyta daugiau nei viena darbaknygė: c.xlsx"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-name", "B", "--payer-code", "1", "--year", "2023"},
         "parinktis nurodyta du kartus: --payer-name"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "-o", ""},
         "tuščias -o failo vardas"},
        {{"check"}, "nenurodyta darbaknygė"},
        {{"check", "b.xlsx", "--year", "2023"}, "parinktis netinka komandai check: --year"},
        {{"check", "b.xlsx", "--strict"}, "parinktis netinka komandai check: --strict"},
        {{"check", "b.xlsx", "--sheet", "A"}, "parinktis netinka komandai check: --sheet"},
        {{"cells"}, "nenurodyta darbaknygė"},
        {{"cells", "b.xlsx", "--year", "2023"}, "parinktis netinka komandai cells: --year"},
        {{"cells", "b.xlsx", "--sheet"}, "parinkčiai --sheet trūksta reikšmės"},
        {{"cells", "b.xlsx", "--sheet", ""}, "tuščias lapo vardas"},
        {{"cells", "b.xlsx", "--sheet", "A", "--sheet", "B"}, "parinktis nurodyta du kartus: --sheet"},
        {{"cells", "b.xlsx", "--decimal-separator", ";"}, "dešimtainis skyriklis turi būti \",\" arba \".\": ;"},
        {{"summary"}, "nenurodyta deklaracija"},
        {{"summary", "a.ffdata", "b.ffdata"}, "nurodyta daugiau nei viena deklaracija: b.ffdata"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "--strict=yes"},
         "parinktis --strict neturi reikšmės"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(Run(args), kExitUsage) << message;
        // The whole stream is compared, so exactly one reason is given even if a command line has
        // more than one thing wrong, followed by the pointer to the help.
        EXPECT_EQ(err_, "somvara-cli: " + message + "\nNaudokite: somvara-cli --help\n");
        EXPECT_EQ(out_, "");
    }
}

TEST_F(CliTest, HelpIsInBothLanguages)
{
    EXPECT_EQ(Run({"--help"}), kExitWritten);
    // Single phrases from both languages are looked for and not the full text, so the help can be
    // reworded around them. Asked-for help goes to the output stream, unlike the usage errors.
    EXPECT_NE(out_.find("Naudojimas / Usage:"), std::string::npos);
    EXPECT_NE(out_.find("--supplement"), std::string::npos);
    EXPECT_NE(out_.find("somvara-cli check WORKBOOK"), std::string::npos);
    EXPECT_NE(out_.find("somvara-cli cells WORKBOOK [--sheet NAME]"), std::string::npos);
    EXPECT_NE(out_.find(".xls or .ods workbook"), std::string::npos);
    EXPECT_NE(out_.find("cells parodo"), std::string::npos);
    EXPECT_NE(out_.find("cells shows"), std::string::npos);
    EXPECT_NE(out_.find("4 rasta įspėjimų"), std::string::npos);
    EXPECT_EQ(err_, "");
}

// Two sheets: "Ūkis" with texts to escape, an error value, a number, cells beyond Z, an
// empty text and cells with a format but no value; then "GPM312 L" with one line.
class CellsTest : public CliTest {
protected:
    // Turns the one-sheet package of MinimalParts into one with two sheets. Three places must
    // agree: the workbook gives the second sheet the id rId4, the relationships map rId4 to
    // sheet2.xml, and a part of that name is added. In the shared strings, index 0 is "dalintas"
    // and index 1 an empty text.
    fs::path CellsBook(const std::string& firstSheetRows)
    {
        const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        test::Parts parts = test::MinimalParts(firstSheetRows, "<si><t>dalintas</t></si><si><t></t></si>");
        test::ReplacePart(parts, "xl/workbook.xml",
                          "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"Ūkis\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "<sheet name=\"GPM312 L\" sheetId=\"2\" r:id=\"rId4\"/></sheets></workbook>");
        for (auto& [name, content] : parts)
            if (name == "xl/_rels/workbook.xml.rels")
                content.insert(content.find("</Relationships>"), "<Relationship Id=\"rId4\" Type=\"" + rel +
                                                                     "/worksheet\" Target=\"worksheets/sheet2.xml\"/>");
        parts.push_back(
            {"xl/worksheets/sheet2.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
                                             "\"><sheetData>"
                                             "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>Jonas</t></is></c></row>"
                                             "</sheetData></worksheet>"});
        const fs::path path = dir_ / "knyga.xlsx";
        std::ofstream(path, std::ios::binary) << test::MakeZip(parts);
        return path;
    }

    fs::path CellsBook()
    {
        // C2 and C5 have a format but no value and D5 points to the empty shared text, so none of
        // them may be listed. The carriage return is written as &#13; because an XML parser turns
        // a literal one into a line feed.
        return CellsBook(
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\\b\tc</t></is></c>"
            "<c r=\"B2\" t=\"str\"><v>eilutė&#13;\n</v></c><c r=\"C2\" s=\"0\"/><c r=\"Z2\"><v>1.5</v></c>"
            "<c r=\"AA2\" t=\"s\"><v>0</v></c></row>"
            "<row r=\"5\"><c r=\"C5\" s=\"0\"/><c r=\"D5\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"10\"><c r=\"A10\" t=\"e\"><v>#DIV/0!</v></c><c r=\"AA10\" t=\"b\"><v>1</v></c></row>");
    }
};

TEST_F(CellsTest, ListsEveryNonEmptyCellOfEverySheetInOrder)
{
    const fs::path book = CellsBook();
    // The separator changes just the number in Z2. The texts must come out the same in both
    // rounds.
    for (const auto& [separator, number] : {std::pair{",", "1,5"}, {".", "1.5"}}) {
        EXPECT_EQ(Run({"cells", book.string(), "--decimal-separator", separator}), kExitWritten) << err_;
        // A line is sheet, cell and text with tabs between them. Backslash, tab, carriage return
        // and line feed inside a text are escaped, so a cell takes one line and can be split at
        // its tabs again. AA2 comes after Z2 because columns are ordered by position, not by
        // letters. An error value is listed here, while generate refuses it.
        EXPECT_EQ(out_, std::string("Ūkis\tA2\ta\\\\b\\tc\n"
                                    "Ūkis\tB2\teilutė\\r\\n\n"
                                    "Ūkis\tZ2\t") +
                            number +
                            "\n"
                            "Ūkis\tAA2\tdalintas\n"
                            "Ūkis\tA10\t#DIV/0!\n"
                            "Ūkis\tAA10\tTRUE\n"
                            "GPM312 L\tB6\tJonas\n");
        EXPECT_EQ(err_, "");
    }
}

TEST_F(CellsTest, ListsASheetStoredOutOfOrderInRowThenColumnOrder)
{
    // the rest of row 2 stored after row 10, its cells backward: found after rows 2 and 5
    const fs::path book = CellsBook(
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\\b\tc</t></is></c><c r=\"Z2\"><v>1.5</v></c></row>"
        "<row r=\"5\"><c r=\"C5\" s=\"0\"/><c r=\"D5\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"10\"><c r=\"AA10\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"AA2\" t=\"s\"><v>0</v></c><c r=\"C2\" s=\"0\"/><c r=\"B2\" "
        "t=\"str\"><v>eilutė&#13;\n</v></c></row>"
        "<row r=\"10\"><c r=\"A10\" t=\"e\"><v>#DIV/0!</v></c></row>");
    EXPECT_EQ(Run({"cells", book.string(), "--decimal-separator", ","}), kExitWritten) << err_;
    // The same lines as for the book stored in order. Row 2 is split in two pieces around rows 5
    // and 10, so listing the cells as they are met would put B2 and AA2 too late.
    EXPECT_EQ(out_,
              "Ūkis\tA2\ta\\\\b\\tc\n"
              "Ūkis\tB2\teilutė\\r\\n\n"
              "Ūkis\tZ2\t1,5\n"
              "Ūkis\tAA2\tdalintas\n"
              "Ūkis\tA10\t#DIV/0!\n"
              "Ūkis\tAA10\tTRUE\n"
              "GPM312 L\tB6\tJonas\n");
    EXPECT_EQ(err_, "");
}

TEST_F(CellsTest, SheetIsMatchedAsTheReadersMatchIt)
{
    const fs::path book = CellsBook();
    // Letter case is ignored, also for "Ū", which lies outside ASCII. The output shows the sheet's
    // name as the workbook spells it, not as the option gave it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GPM312 L", "GPM312 L\tB6\tJonas\n"},
        {"gpm312 l", "GPM312 L\tB6\tJonas\n"},
        {"ŪKIS", "Ūkis\tA2\t"},
        {"ūkis", "Ūkis\tA2\t"},
    };
    for (const auto& [sheet, start] : cases) {
        EXPECT_EQ(Run({"cells", book.string(), "--sheet", sheet}), kExitWritten) << sheet << ": " << err_;
        EXPECT_EQ(out_.rfind(start, 0), 0u) << sheet << ": " << out_;
        // only that sheet
        const std::string other = start[0] == 'G' ? "Ūkis\t" : "GPM312 L\t";
        // The other sheet's name followed by a tab could stand only at the start of a cell line,
        // so finding none shows that the other sheet was left out.
        EXPECT_EQ(out_.find(other), std::string::npos) << sheet << ": " << out_;
    }
}

TEST_F(CellsTest, UnreadableWorkbookOrUnknownSheetExitsWithThree)
{
    const fs::path book = CellsBook();
    const fs::path notABook = dir_ / "tekstas.xlsx";
    std::ofstream(notABook) << "ne darbaknygė";
    // An unknown sheet can be noticed only once the workbook is open, so it ends like an
    // unreadable file and not like a usage error.
    const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
        {{"cells", book.string(), "--sheet", "Ūkis 2"}, "knyga.xlsx", "nėra lapo „Ūkis 2“"},
        {{"cells", Utf8Path(dir_ / PathFromUtf8("nėra.xlsx"))},
         "nėra.xlsx",
         "nepavyksta atverti failo: tokio failo nėra"},
        {{"cells", notABook.string()}, "tekstas.xlsx", "tekstinis failas"},
    };
    for (const auto& [args, name, detail] : cases) {
        EXPECT_EQ(Run(args), kExitFileError) << detail;
        EXPECT_EQ(err_.rfind("Blogai užpildytas failas " + name + "\n", 0), 0u) << err_;
        EXPECT_NE(err_.find(detail), std::string::npos) << err_;
        EXPECT_EQ(out_, "");
    }
}

TEST_F(CellsTest, DamageAfterSomeCellsStillExitsWithThree)
{
    // Rows count from 1, so "B0" is no valid cell reference. It stands in row 3, after a good cell
    // in row 1.
    const fs::path book = CellsBook(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>pirmas</t></is></c></row>"
        "<row r=\"3\"><c r=\"B0\"><v>1</v></c></row>");
    EXPECT_EQ(Run({"cells", book.string()}), kExitFileError);
    // Cells found before the damage have already been printed, so a caller has to look at the exit
    // code and not only at the output.
    EXPECT_EQ(out_, "Ūkis\tA1\tpirmas\n");
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas knyga.xlsx\n", 0), 0u) << err_;
    EXPECT_NE(err_.find("pažeisti darbaknygės duomenys"), std::string::npos) << err_;
    EXPECT_NE(err_.find("bad cell reference \"B0\""), std::string::npos) << err_;
}

TEST_F(CellsTest, ListingFarBeyondTheFileSizeStopsSayingWhichBound)
{
    // a few kilobytes whose cells all show one shared text of the most characters a cell holds
    std::string longest;
    // "Ą" takes two bytes in UTF-8, so the text has 65534 bytes. Shown by 1100 cells it makes
    // about 72 million bytes, above the fixed 64 MiB (67108864 bytes) of the bound. The package
    // has to stay small, because 64 times its size is added to that.
    for (int i = 0; i < 32767; ++i)
        longest += "Ą";
    std::string rows;
    for (int row = 1; row <= 1100; ++row)
        rows +=
            "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"s\"><v>0</v></c></row>";
    const fs::path book = dir_ / "dalintas.xlsx";
    std::ofstream(book, std::ios::binary) << test::MakeZip(test::MinimalParts(rows, "<si><t>" + longest + "</t></si>"));
    const std::uint64_t bound = 64 * fs::file_size(book) + (std::uint64_t{64} << 20);
    // The size of a whole line near the stopping point: 15 bytes of sheet and cell, 65534 of text
    // and a line break, 65550 together. The bound is reached after row 1000, so the cell name has
    // five characters.
    const std::size_t line = std::string("GPM312 L\tA1000\t").size() + longest.size() + 1;

    EXPECT_EQ(Run({"cells", book.string()}), kExitFileError);
    // every whole line that fits is listed, and no more
    EXPECT_LE(out_.size(), bound);
    // One more line would pass the bound. With the check above, this pins the stop to the last
    // line that fits.
    EXPECT_GT(out_.size() + line, bound);
    EXPECT_EQ(out_.back(), '\n');
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas dalintas.xlsx\n", 0), 0u) << err_;
    EXPECT_NE(err_.find("failas per didelis"), std::string::npos) << err_;
    EXPECT_NE(err_.find("the listing would take more than 64 times the file plus 64 MiB"), std::string::npos) << err_;
}

// cells.tsv lists the fixture's texts with the separator ","; error values marked "ERROR "
TEST_F(CellsTest, XlsFixtureGivesItsListedTexts)
{
    const std::string data = SOMVARA_TEST_DATA_DIR "/workbook/data/";
    std::ifstream listed(data + "cells.tsv");
    std::string line;
    std::getline(listed, line);  // header
    std::string expected;
    while (std::getline(listed, line)) {
        // The mark is cut out but the tab before it stays, since erasing starts one character
        // after the match: "\tERROR #N/A" becomes "\t#N/A", which is how the cells command prints
        // it.
        if (const auto error = line.find("\tERROR "); error != std::string::npos)
            line.erase(error + 1, 6);
        expected += line + "\n";
    }
    // A list that could not be opened, or that holds nothing after its header, stops the test here
    // and not at a confusing comparison.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Run({"cells", data + "cells.xls", "--decimal-separator", ","}), kExitWritten) << err_;
    EXPECT_EQ(out_, expected);
}

}  // namespace
}  // namespace somvara

namespace somvara {
namespace {

TEST_F(CliTest, SummaryOfTheGeneratedDeclarationAsPageAndText)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    const fs::path page = dir_ / "santrauka.html";
    auto args = Generate(SmallBook(), output);
    args.insert(args.end(), {"--summary", page.string()});
    ASSERT_EQ(Run(args), kExitWritten) << err_;
    const std::string written = ReadBytes(page);
    // The name must be escaped exactly once in the page. It is already escaped in the declaration,
    // so escaping it again would show "&amp;quot;".
    EXPECT_NE(written.find("<title>GPM312 deklaracijos santrauka – UAB &quot;BANDYMAS&quot; &amp; CO – 2023</title>"),
              std::string::npos);
    // the file with the workbook's check: its page names the workbook
    EXPECT_NE(written.find("knyga.xlsx"), std::string::npos);

    // the same declaration read back: the totals as text lines, no page unless asked
    ASSERT_EQ(Run({"summary", output.string(), "--text"}), kExitWritten) << err_;
    // Text output shows the name unescaped. The totals follow from SmallBookRows: 1500,00 + 2,35 =
    // 1502,35 and 225,00 + 0,35 = 225,35. Groups split a class further, so the two L groups add up
    // to the class A line.
    EXPECT_EQ(out_,
              "header\t123456789\tUAB \"BANDYMAS\" & CO\t2023\tdocument\n"
              "page-code\t123456789\n"
              "page-year\t2023\n"
              "annex\tL\t2\t1\t2\t1502,35\t225,35\n"
              "class\tL\tA\t2\t1502,35\t225,35\n"
              "group\tL\tA\t01\t\t\t1\t1500,00\t225,00\n"
              "group\tL\tA\t12\tN\tD\t1\t2,35\t0,35\n"
              "annex\tU\t1\t1\t1\t100,00\t0,00\n"
              "class\tU\tB\t1\t100,00\t0,00\n"
              "group\tU\tB\t07\t\t\t1\t100,00\t0,00\n");
    EXPECT_FALSE(fs::exists(dir_ / "GPM312 santrauka.html"));
    // without -o and --text the page goes beside the declaration
    ASSERT_EQ(Run({"summary", output.string()}), kExitWritten) << err_;
    // The page's name is made from the declaration's stem, so GPM312.ffdata gives "GPM312
    // santrauka.html" in the same folder.
    EXPECT_TRUE(fs::exists(dir_ / "GPM312 santrauka.html"));
    EXPECT_TRUE(out_.empty());
}

TEST_F(CliTest, SummaryOfANonDeclarationSaysWhatABadSupplementSays)
{
    const fs::path book = SmallBook();
    for (const char* bytes : {"", "garbage\n<Field Name=\"L3-1\">A</Field>\n"}) {
        const fs::path bad = dir_ / "blogas.ffdata";
        std::ofstream(bad, std::ios::binary) << bytes;
        auto args = Generate(book, dir_ / "GPM312.ffdata");
        args.insert(args.end(), {"--supplement", bad.string()});
        ASSERT_EQ(Run(args), kExitFileError);
        // Copied because the next Run replaces err_. The two commands must describe the same bad
        // file in the same words.
        const std::string supplementMessage = err_;
        EXPECT_EQ(Run({"summary", bad.string(), "-o", (dir_ / "s.html").string()}), kExitFileError);
        EXPECT_EQ(err_, supplementMessage);
        EXPECT_FALSE(fs::exists(dir_ / "s.html"));
    }
}

TEST_F(CliTest, SummaryOfEveryDeclarationOfTheTestData)
{
    for (const char* file : {"cli/data/pavyzdys.ffdata", "ffdata/data/small.ffdata"}) {
        const fs::path declaration = fs::path(SOMVARA_TEST_DATA_DIR) / file;
        ASSERT_EQ(Run({"summary", declaration.string(), "--text"}), kExitWritten) << file << err_;
        RowLists rows;
        DocumentHeader header;
        // The row counts come from the reader and are not written down here, so the sample
        // declarations can change without changing the test.
        ImportFFData(declaration, rows, header);
        // the rows the reader reads, each annex on its line
        EXPECT_NE(out_.find("annex\tL\t" + std::to_string(rows.EilutesL.size()) + "\t"), std::string::npos) << out_;
        // The tab after the number is part of the search: without it a count of 1 would also be
        // found in 13.
        EXPECT_NE(out_.find("annex\tU\t" + std::to_string(rows.EilutesU.size()) + "\t"), std::string::npos) << out_;
        EXPECT_EQ(out_.rfind("header\t", 0), 0u) << out_;
    }
}

TEST_F(CliTest, SummaryCommandLinesThatCannotRun)
{
    const fs::path book = SmallBook();
    const fs::path output = dir_ / "GPM312.ffdata";
    // No declaration is ever made at this path, so the summary cases must be refused for their
    // arguments alone.
    const std::string decl = output.string();
    std::vector<std::string> overOutput = Generate(book, output);
    // The page may not take the place of the declaration that the same run writes, nor, in the
    // next case, of the workbook it is made from.
    overOutput.insert(overOutput.end(), {"--summary", decl});
    std::vector<std::string> overWorkbook = Generate(book, output);
    overWorkbook.insert(overWorkbook.end(), {"--summary", book.string()});
    std::vector<std::string> textInGenerate = Generate(book, output);
    textInGenerate.push_back("--text");
    const std::vector<std::vector<std::string>> cases = {
        {"summary"},
        {"summary", decl, decl},
        {"summary", decl, "--strict"},
        {"summary", decl, "--summary", "x.html"},
        overOutput,
        overWorkbook,
        textInGenerate,
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), kExitUsage) << args.back();
        // Three of the cases are otherwise complete generate commands, so a missing output shows
        // that they were refused before writing.
        EXPECT_FALSE(fs::exists(output)) << args.back();
    }
}

}  // namespace
}  // namespace somvara
