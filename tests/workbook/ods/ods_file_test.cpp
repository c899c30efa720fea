#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/ods_package.h"
#include "support/temp_dir.h"
#include "workbook/cell_listing.h"
#include "workbook/opened_workbook.h"
#include "workbook/workbook.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SOMVARA_TEST_DATA_DIR) / "workbook" / "data";

std::vector<std::string> Listing(Workbook& book)
{
    std::vector<std::string> lines;
    ListCells(book, std::nullopt, [&](const ListedCell& cell) {
        lines.push_back(cell.sheet + "!" + CellReference(cell) + (cell.errorValue ? " error " : " ") + cell.text);
    });
    return lines;
}

// Saved by the application from a hand-written flat file: the values as it stores them,
// a formula that fails, a note, a merge, and repeated rows and cells.
TEST(OdsFile, SavedByTheApplicationGivesItsTexts)
{
    auto book = OpenWorkbookFile(kData / "cells.ods", NumberFormat{','});
    const std::vector<std::string> expected = {
        "GPM312 L!A1 Vardenis",
        "GPM312 L!B1 38001010000",
        "GPM312 L!C1 123,45",
        "GPM312 L!D1 1E20",
        "GPM312 L!E1 1E-5",
        "GPM312 L!F1 0,5",
        "GPM312 L!G1 1234,5",
        "GPM312 L!H1 2023-03-15",
        "GPM312 L!I1 2023-03-15 12:30:15",
        "GPM312 L!J1 1899-12-30 08:05:09",
        "GPM312 L!K1 TRUE",
        "GPM312 L!L1 FALSE",
        "GPM312 L!A2 3800101000",
        "GPM312 L!B2 ab",
        "GPM312 L!C2 error #DIV/0!",
        "GPM312 L!D2 Rasa & co",
        "GPM312 L!E2   spaced  ",
        "GPM312 L!F2 first line\nsecond line",
        "GPM312 L!G2 linked text",
        "GPM312 L!H2 merged",
        "GPM312 L!J2 after merge",
        "GPM312 L!A3 7",
        "GPM312 L!B3 7",
        "GPM312 L!C3 7",
        "GPM312 L!A4 7",
        "GPM312 L!B4 7",
        "GPM312 L!C4 7",
        "GPM312 L!A8 Žydrūnas",
        "GPM312 U!A1 annex",
    };
    EXPECT_EQ(Listing(*book), expected);
}

// The format is known by the content, whatever the file is called.
TEST(OdsFile, IsKnownByItsContent)
{
    const test::TempDir folder;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    fs::copy_file(kData / "cells.ods", folder / "pavadinta.xlsx");
    EXPECT_EQ(OpenWorkbookFile(folder / "pavadinta.xlsx", NumberFormat{','})->SheetNames(),
              (std::vector<std::string>{"GPM312 L", "GPM312 U"}));

    // without the mimetype entry some tools leave out
    test::Parts parts = test::OdsParts(test::OdsTable(
        "GPM312 L",
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>be tipo</text:p></table:table-cell></table:table-row>)"));
    parts.erase(parts.begin());
    auto plain = OpenWorkbookFile(write("be-tipo.zip", test::MakeZip(parts)), NumberFormat{','});
    plain->SelectSheet("GPM312 L");
    EXPECT_EQ(plain->CellText(1, 1), "be tipo");

    // an .xlsx called .ods is still read as one
    auto xlsx = OpenWorkbookFile(
        write("excel.ods", test::MakeZip(test::MinimalParts(R"(<row r="1"><c r="A1"><v>4.5</v></c></row>)"))),
        NumberFormat{','});
    xlsx->SelectSheet("GPM312 L");
    EXPECT_EQ(xlsx->CellText(1, 1), "4,5");
}

class OdsDeclarationTest : public ::testing::Test {
protected:
    std::string Run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, out, err), kExitWritten) << err.str();
        return out.str();
    }

    std::string Generate(const fs::path& book)
    {
        const fs::path output = folder_ / (book.filename().string() + ".ffdata");
        Run({"generate", book.string(), "--payer-name", "UAB Bandymas", "--payer-code", "123456789", "--year", "2023",
             "--decimal-separator", ",", "-o", output.string()});
        return test::ReadFile(output);
    }

    test::TempDir folder_;
};

// The bundled example saved by the application as .ods gives the declaration of the .xlsx
// byte for byte, and every cell the same text.
TEST_F(OdsDeclarationTest, ExampleSavedAsOdsGivesTheSameDeclaration)
{
    const fs::path ods = kData / "pavyzdys.ods";
    const fs::path xlsx = fs::path(SOMVARA_PROGRAM_DIR) / "examples" / "pavyzdys.xlsx";
    // both exit as written, so the declaration has rows
    EXPECT_EQ(Generate(ods), Generate(xlsx)) << "make tests/workbook/data/pavyzdys.ods again when the example changes";
    EXPECT_EQ(Run({"cells", ods.string(), "--decimal-separator", ","}),
              Run({"cells", xlsx.string(), "--decimal-separator", ","}));
}

// The annex sheet follows the payment sheet in content.xml: a second reader on another
// thread would parse all of the first again, so both are read through the one opened.
TEST(OdsFile, BothSheetsAreReadThroughOneReader)
{
    const test::TempDir folder;
    const fs::path path = folder / "abu.ods";
    std::ofstream(path, std::ios::binary)
        << test::MakeOds(test::OdsTable("GPM312 L", "") + test::OdsTable("GPM312 U", ""));
    OpenedWorkbook workbook(path, NumberFormat{','});
    EXPECT_FALSE(workbook.AnotherReader());
}

}  // namespace
}  // namespace somvara
