/*
 * Holds the workbook, the supplement and the earlier declaration open in turn and runs a
 * generation against each. Whichever is held, the run must end with a FileInUse error that names
 * that file, and the earlier declaration must keep its bytes. Each round builds the three files
 * anew in a folder of its own, so one round leaves nothing for the next.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "declaration/path_text.h"
#include "ffdata/writer.h"
#include "generation/generation.h"
#include "generation/outcome_text.h"
#include "support/held_elsewhere_windows.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

TEST(FileInUse, AWorkbookSupplementOrDeclarationHeldElsewhereIsNamedAndNothingIsReplaced)
{
    enum class Held { Workbook, Supplement, Declaration };
    for (const Held which : {Held::Workbook, Held::Supplement, Held::Declaration}) {
        const test::TempDir dir;
        const fs::path workbook = dir / "knyga.xlsx";
        std::ofstream(workbook, std::ios::binary) << test::MakeZip(test::MinimalParts(
            R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c><c r="H6"><v>10</v></c></row>)"));
        const fs::path supplement = dir / "senas.ffdata";
        // It has no rows, but its code and year are those the request asks for, so the generation
        // is not stopped for belonging to another payer.
        WriteDeclarationFile(supplement, {}, {"UAB", "222", "2023"}, {});
        const fs::path output = dir / "GPM312.ffdata";
        std::ofstream(output, std::ios::binary) << "earlier";

        GenerationRequest request;
        request.workbook = workbook;
        request.supplement = supplement;
        request.format = NumberFormat{','};
        request.output = output;
        request.payer = [] { return PayerSelection{"UAB", "222", "2023"}; };
        const fs::path heldFile = which == Held::Workbook ? workbook : which == Held::Supplement ? supplement : output;
        // Declared outside the block so that it outlives the hold. The block has to end before the
        // checks, because the output, one of the files held, is read back there.
        GenerationOutcome outcome;
        {
            const test::HeldElsewhere other(heldFile);
            // Without a real hold the generation could simply succeed, so the test stops here
            // rather than blame it for that.
            ASSERT_TRUE(other.held());
            GenerationFeedback quiet;
            outcome = GenerateDeclaration(request, quiet);
        }
        ASSERT_TRUE(outcome.error.has_value()) << heldFile;
        EXPECT_EQ(outcome.error->kind, GenerationErrorKind::FileInUse) << heldFile;
        // the inputs by their names, the declaration by its whole path
        const std::string named = which == Held::Declaration ? Utf8Path(output) : Utf8Path(heldFile.filename());
        EXPECT_EQ(ErrorText(*outcome.error),
                  named + ": failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą");
        EXPECT_EQ(test::ReadFile(output), "earlier") << heldFile;
    }
}

}  // namespace
}  // namespace somvara
