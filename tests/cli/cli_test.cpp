#include "cli/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/xlsx_fixture.h"
#include "template/template_book.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEilute Row(std::vector<std::string> slots)
{
    TEilute row;
    for (std::size_t i = 0; i < slots.size(); ++i)
        row.slots[i] = slots[i];
    return row;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "somvara-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunCli(args, out, err);
        out_ = out.str();
        err_ = err.str();
        return code;
    }

    std::vector<std::string> Generate(const fs::path& book, const fs::path& output)
    {
        return {"generate", book.string(), "--payer-name", "uab \"Bandymas\" & co", "--payer-code", "123456789",
                "--year", "2023", "--decimal-separator", ",", "-o", output.string()};
    }

    // Jonas twice (summed), Petras with a code typed as a number, an amount from a formula,
    // and one annex U line.
    fs::path SmallBook()
    {
        const fs::path path = dir_ / "knyga.xlsx";
        TemplateBook book(path);
        book.Text(book.sheetL(), 6, 2, "Jonas Jonaitis");
        book.Text(book.sheetL(), 6, 3, "38001010000");
        book.Amount(book.sheetL(), 6, 8, 1000.5);
        book.Text(book.sheetL(), 6, 9, "1");
        book.Text(book.sheetL(), 6, 16, "15");
        book.Amount(book.sheetL(), 6, 17, 150.08);
        book.Text(book.sheetL(), 7, 2, "Petras & sūnūs");
        book.Number(book.sheetL(), 7, 4, 302456789);
        book.Amount(book.sheetL(), 7, 10, 0.004);
        book.Amount(book.sheetL(), 7, 12, 2.3449);
        book.Number(book.sheetL(), 7, 13, 123);
        // a formula counts by its cached result (0-based row 6 is sheet row 7, column Q)
        worksheet_write_formula_num(book.sheetL(), 6, 16, "=L7*0.15", nullptr, 0.35);
        book.Text(book.sheetL(), 8, 2, " JONAS JONAITIS ");
        book.Text(book.sheetL(), 8, 3, "38001010000");
        book.Amount(book.sheetL(), 8, 8, 499.5);
        book.Text(book.sheetL(), 8, 9, "01");
        book.Amount(book.sheetL(), 8, 17, 74.92);
        book.Text(book.sheetU(), 6, 2, "John Smith");
        book.Text(book.sheetU(), 6, 3, "GB");
        book.Text(book.sheetU(), 6, 4, "London & Co");
        book.Text(book.sheetU(), 6, 7, "GB123");
        book.Amount(book.sheetU(), 6, 15, 100);
        book.Number(book.sheetU(), 6, 16, 7);
        book.Close();
        return path;
    }

    RowLists SmallBookRows()
    {
        RowLists lists;
        lists.EilutesL.push_back(
            Row({"38001010000", "1", "JONAS JONAITIS", "A", "01", "", "", "1500,00", "15", "225,00"}));
        lists.EilutesL.push_back(
            Row({"302456789", "2", "PETRAS &amp; SūNūS", "A", "12", "N", "D", "2,35", "0", "0,35"}));
        lists.EilutesU.push_back(Row({"GB123", "1", "JOHN SMITH", "B", "07", "", "", "100,00", "0", "0,00", "GB",
                                      "London &amp; Co", "", ""}));
        return lists;
    }

    static std::string Document(const RowLists& lists, const PayerSelection& selection,
                                const DocumentHeader& header = {})
    {
        std::ostringstream out;
        WriteDeclaration(out, lists, selection, header);
        return out.str();
    }

    fs::path dir_;
    std::string out_;
    std::string err_;
};

TEST_F(CliTest, GeneratesTheDeclarationOfTheWorkbook)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    ASSERT_EQ(Run(Generate(SmallBook(), output)), kExitWritten) << err_;
    EXPECT_EQ(err_, "");
    const PayerSelection selection{"uab \"Bandymas\" & co", "123456789", "2023"};
    EXPECT_EQ(ReadBytes(output), Document(SmallBookRows(), selection));
}

TEST_F(CliTest, DecimalPointGivesTheSameDocument)
{
    const fs::path book = SmallBook();
    ASSERT_EQ(Run(Generate(book, dir_ / "comma.ffdata")), kExitWritten) << err_;
    auto args = Generate(book, dir_ / "point.ffdata");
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
        book.Text(book.sheetL(), 6, 2, "Jonas Jonaitis");
        book.Text(book.sheetL(), 6, 3, "38001010000");
        book.Amount(book.sheetL(), 6, 8, 100);
        book.Text(book.sheetL(), 6, 9, "1");
        book.Amount(book.sheetL(), 6, 17, 15);
        book.Text(book.sheetL(), 7, 2, "Naujas");
        book.Amount(book.sheetL(), 7, 8, 5);
        book.Close();
    }
    const fs::path second = dir_ / "antras.ffdata";
    ASSERT_EQ(Run({"generate", more.string(), "--payer-name", "Kitas", "--payer-code", "987", "--year", "2024",
                   "--supplement", first.string(), "--decimal-separator", ",", "-o", second.string()}),
              kExitWritten)
        << err_;

    RowLists expected = SmallBookRows();
    TEilute jonas = expected.EilutesL[0];
    jonas.slot(8) = "1600,00";
    jonas.slot(10) = "240,00";
    RowLists summed;
    summed.EilutesL.push_back(jonas);
    summed.EilutesL.push_back(expected.EilutesL[1]);
    summed.EilutesL.push_back(Row({"", "", "NAUJAS", "A", "", "", "", "5,00", "0", "0,00"}));
    summed.EilutesU.push_back(expected.EilutesU[0]);
    // the header page keeps the file's payer; the annex pages take the new code and year
    DocumentHeader header;
    header.mmPavad = "UAB &quot;BANDYMAS&quot; &amp; CO";
    header.mmId = "123456789";
    header.mmMetai = "2023";
    EXPECT_EQ(ReadBytes(second), Document(summed, PayerSelection{"Kitas", "987", "2024"}, header));
}

TEST_F(CliTest, WorkbookWithoutLinesWritesNothing)
{
    const fs::path path = dir_ / "tuščias.xlsx";
    TemplateBook(path).Close();
    const fs::path output = dir_ / "GPM312.ffdata";
    EXPECT_EQ(Run(Generate(path, output)), kExitNoRows);
    EXPECT_EQ(err_, "\"tuščias.xlsx\" faile įrašų nerasta.\n");
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CliTest, ExampleWorkbookMergesItsRepeatedPayments)
{
    const fs::path output = dir_ / "GPM312.ffdata";
    ASSERT_EQ(Run(Generate(fs::path(SOMVARA_PROGRAM_DIR) / "examples" / "pavyzdys.xlsx", output)), kExitWritten)
        << err_;
    RowLists lists;
    DocumentHeader header;
    ImportFFData(output, lists, header);
    ASSERT_EQ(lists.EilutesL.size(), 13u);
    ASSERT_EQ(lists.EilutesU.size(), 3u);
    EXPECT_EQ(lists.EilutesL[0].slot(3), "JONAS PETRAITIS");
    EXPECT_EQ(lists.EilutesL[0].slot(8), "3750,00");
    EXPECT_EQ(lists.EilutesL[2].slot(3), "UAB &quot;VėJO MALūNAS&quot;");
    EXPECT_EQ(lists.EilutesL[3].slot(5), "08");
    EXPECT_EQ(lists.EilutesU[0].slot(8), "4800,00");
}

struct BadInput {
    const char* what;
    const char* fileName;
    std::string contents;  // empty: the file does not exist
};

TEST_F(CliTest, UnreadableWorkbookIsAFileError)
{
    std::string valid = ReadBytes(SmallBook());
    const std::vector<BadInput> inputs = {
        {"missing", "nėra.xlsx", ""},
        {"not a workbook", "tekstas.xlsx", "Vardas;Suma\nJonas;100\n"},
        {"truncated zip", "nukirstas.xlsx", valid.substr(0, valid.size() / 2)},
    };
    for (const auto& input : inputs) {
        const fs::path path = dir_ / input.fileName;
        if (!input.contents.empty())
            std::ofstream(path, std::ios::binary) << input.contents;
        const fs::path output = dir_ / "GPM312.ffdata";
        EXPECT_EQ(Run(Generate(path, output)), kExitFileError) << input.what;
        const std::string first = std::string("Blogai užpildytas failas ") + input.fileName + "\n";
        EXPECT_EQ(err_.substr(0, first.size()), first) << input.what;
        EXPECT_GT(err_.size(), first.size() + 1) << input.what << ": no detail line";
        EXPECT_FALSE(fs::exists(output)) << input.what;
    }
}

TEST_F(CliTest, ErrorCellPartWayFailsTheGenerationNamingTheCell)
{
    const fs::path path = dir_ / "klaida.xlsx";
    std::ofstream(path, std::ios::binary) << test::MakeZip(test::MinimalParts(
        R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c><c r="H6"><v>10</v></c></row>)"
        R"(<row r="7"><c r="B7" t="inlineStr"><is><t>Ona</t></is></c><c r="H7" t="e"><v>#N/A</v></c></row>)"));
    const fs::path output = dir_ / "GPM312.ffdata";
    EXPECT_EQ(Run(Generate(path, output)), kExitFileError);
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas klaida.xlsx\n", 0), 0u) << err_;
    EXPECT_NE(err_.find("GPM312 L!H7"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CliTest, SupplementThatIsNoDeclarationIsAFileErrorAndWritesNothing)
{
    const struct {
        const char* file;
        std::optional<std::string> bytes;  // none: no such file
        const char* detail;
    } cases[] = {
        {"nėra.ffdata", std::nullopt, "No such file or directory"},
        {"tuščias.ffdata", "", "failas tuščias"},
        {"utf16.ffdata", std::string("\xFF\xFE<\0F\0F\0D\0", 10), "UTF-16"},
        {"šiukšlės.ffdata", "garbage\n<Field Name=\"L3-1\">A</Field>\n", "nėra FFData dokumentas"},
    };
    const fs::path book = SmallBook();
    for (const auto& c : cases) {
        const fs::path output = dir_ / "GPM312.ffdata";
        if (c.bytes)
            std::ofstream(dir_ / c.file, std::ios::binary) << *c.bytes;
        auto args = Generate(book, output);
        args.push_back("--supplement");
        args.push_back((dir_ / c.file).string());
        EXPECT_EQ(Run(args), kExitFileError) << c.file;
        EXPECT_EQ(err_.rfind(std::string("Blogai užpildytas failas ") + c.file + "\n", 0), 0u) << err_;
        EXPECT_NE(err_.find(c.detail), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(output)) << c.file;
    }
}

TEST_F(CliTest, UnwritableOutputIsAFileErrorAndKeepsNothing)
{
    const fs::path output = dir_ / "nėra" / "GPM312.ffdata";
    EXPECT_EQ(Run(Generate(SmallBook(), output)), kExitFileError);
    EXPECT_EQ(err_.rfind("Blogai užpildytas failas knyga.xlsx\n", 0), 0u) << err_;
    EXPECT_NE(err_.find("nėra"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no command"},
        {{"make"}, "unknown command"},
        {{"generate", "--payer-name", "A", "--payer-code", "1", "--year", "2023"}, "no workbook"},
        {{"generate", "b.xlsx", "--payer-code", "1", "--year", "2023"}, "missing option) --payer-name"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--year", "2023"}, "missing option) --payer-code"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1"}, "missing option) --year"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year"}, "missing value"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "23"}, "four digits"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "--decimal-separator",
          ";"},
         "must be \",\" or \".\""},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023", "--colour", "x"},
         "unknown option): --colour"},
        {{"generate", "b.xlsx", "c.xlsx", "--payer-name", "A", "--payer-code", "1", "--year", "2023"},
         "more than one workbook"},
        {{"generate", "b.xlsx", "--payer-name", "A", "--payer-name", "B", "--payer-code", "1", "--year", "2023"},
         "given twice"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(Run(args), kExitUsage) << message;
        EXPECT_NE(err_.find(message), std::string::npos) << err_;
        EXPECT_EQ(out_, "");
    }
}

TEST_F(CliTest, HelpIsInBothLanguages)
{
    EXPECT_EQ(Run({"--help"}), kExitWritten);
    EXPECT_NE(out_.find("Naudojimas / Usage:"), std::string::npos);
    EXPECT_NE(out_.find("--supplement"), std::string::npos);
    EXPECT_EQ(err_, "");
}

}  // namespace
}  // namespace somvara
