#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "declaration/path_text.h"
#include "ffdata/writer.h"
#include "generation/generation.h"
#include "generation/outcome_text.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

// Another program holding the file open and sharing nothing, as Excel or a viewer may,
// for as long as the object lives.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const fs::path& file)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldElsewhere() { CloseHandle(handle_); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FileInUse, AWorkbookSupplementOrDeclarationHeldElsewhereIsNamedAndNothingIsReplaced)
{
    enum class Held { Workbook, Supplement, Declaration };
    for (const Held which : {Held::Workbook, Held::Supplement, Held::Declaration}) {
        const test::TempDir dir;
        const fs::path workbook = dir / "knyga.xlsx";
        std::ofstream(workbook, std::ios::binary) << test::MakeZip(test::MinimalParts(
            R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c><c r="H6"><v>10</v></c></row>)"));
        const fs::path supplement = dir / "senas.ffdata";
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
        GenerationOutcome outcome;
        {
            const HeldElsewhere other(heldFile);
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
        EXPECT_EQ(Bytes(output), "earlier") << heldFile;
    }
}

}  // namespace
}  // namespace somvara
