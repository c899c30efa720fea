/*
 * Runs the command line in process while one of its files is kept busy, and checks the exit code,
 * the last error line and that an earlier output survives. One test prepares a workbook, a
 * supplement and an existing output in a temporary folder, then holds them in turn. The cases
 * share these files, so the output's text is checked after each run.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "declaration/path_text.h"
#include "ffdata/writer.h"
#include "support/held_elsewhere_windows.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

TEST(CliFileInUse, AFileHeldElsewhereIsNamedAndTheEarlierDeclarationKept)
{
    const test::TempDir dir;
    const fs::path workbook = dir / "knyga.xlsx";
    std::ofstream(workbook, std::ios::binary) << test::MakeZip(
        test::MinimalParts(R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c>)"
                           R"(<c r="C6" t="inlineStr"><is><t>38001010009</t></is></c><c r="H6"><v>10</v></c>)"
                           R"(<c r="I6" t="inlineStr"><is><t>01</t></is></c></row>)"));
    const fs::path supplement = dir / "senas.ffdata";
    WriteDeclarationFile(supplement, {}, {"UAB", "222", "2023"}, {});
    const fs::path output = dir / "GPM312.ffdata";
    std::ofstream(output, std::ios::binary) << "earlier";
    const std::vector<std::string> generate = {
        "generate", Utf8Path(workbook), "--payer-name",       "UAB", "--payer-code",  "222", "--year",
        "2023",     "--supplement",     Utf8Path(supplement), "-o",  Utf8Path(output)};
    const char* const kHeld = ": failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą\n";
    // Inputs are expected by file name alone, the output by its whole path. The workbook is held
    // twice, once for generate and once for check.
    const struct {
        fs::path held;
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {workbook, generate, "knyga.xlsx"},
        {supplement, generate, "senas.ffdata"},
        {output, generate, Utf8Path(output)},
        {workbook, {"check", Utf8Path(workbook)}, "knyga.xlsx"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        int code = 0;
        {
            // The block ends the life of `other` before ReadFile opens the output below, which in
            // the third case is the held file itself.
            const test::HeldElsewhere other(c.held);
            ASSERT_TRUE(other.held()) << c.held;
            code = RunCli(c.args, out, err);
        }
        EXPECT_EQ(code, kExitFileError) << c.held;
        // the check's warnings, if any, come first; the failure is the last line and blames no file
        const std::string text = err.str();
        // The text ends with a newline, so the search starts one character before it: in "a\nb\n",
        // of size 4, it starts at 2, finds 1, and the last line begins at 2. A size under 2 would
        // wrap the unsigned subtraction.
        const std::size_t lastLine = text.size() < 2 ? std::string::npos : text.rfind('\n', text.size() - 2);
        EXPECT_EQ(text.substr(lastLine == std::string::npos ? 0 : lastLine + 1), c.named + kHeld) << text;
        EXPECT_EQ(text.find("Blogai"), std::string::npos) << text;
        EXPECT_EQ(test::ReadFile(output), "earlier") << c.held;
    }
}

}  // namespace
}  // namespace somvara
