// Folders and files named with Lithuanian letters, and a letter no Lithuanian code page
// holds, read and named right in every format, through the generation and the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "declaration/path_text.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "generation/generation.h"
#include "generation/outcome_text.h"
#include "support/ods_package.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "workbook/xls/xls_biff_builder.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "Mokėtojai";
constexpr const char* kStem = "Išmokos ąčęėįšųūž Ω";

// A one-line workbook of each format: Jonas, LT6, 10.
std::string XlsxBook()
{
    return test::MakeZip(
        test::MinimalParts(R"(<row r="6"><c r="B6" t="inlineStr"><is><t>Jonas</t></is></c>)"
                           R"(<c r="C6" t="inlineStr"><is><t>LT6</t></is></c><c r="H6"><v>10</v></c></row>)"));
}

// LabelCell and NumberCell take rows and columns counted from 0, so (5, 1), (5, 2) and (5, 7) are
// B6, C6 and H6, the cells XlsxBook fills.
std::string XlsBook()
{
    using namespace somvara::testing;
    const Bytes file = CompoundFile(
        {{"Workbook",
          WorkbookStream(
              {}, {{u"GPM312 L", {LabelCell(5, 1, u"Jonas"), LabelCell(5, 2, u"LT6"), NumberCell(5, 7, 10)}}})}});
    return {file.begin(), file.end()};
}

// The cells carry no addresses, so their order places them: five repeated empty rows put the data
// in row 6, one empty cell skips A, and after B and C four repeated cells skip D to G, which lands
// the 10 in H.
std::string OdsBook()
{
    const std::string text = R"(<table:table-cell office:value-type="string"><text:p>)";
    return test::MakeOds(test::OdsTable(
        "GPM312 L", R"(<table:table-row table:number-rows-repeated="5"><table:table-cell/></table:table-row>)"
                    "<table:table-row><table:table-cell/>" +
                        text + "Jonas</text:p></table:table-cell>" + text +
                        "LT6</text:p></table:table-cell>"
                        R"(<table:table-cell table:number-columns-repeated="4"/>)"
                        R"(<table:table-cell office:value-type="float" office:value="10"/></table:table-row>)"));
}

struct Format {
    const char* extension;
    std::string (*book)();
};

const Format kFormats[] = {{".xlsx", XlsxBook}, {".xls", XlsBook}, {".ods", OdsBook}};

// The named folder under a temporary one, the inputs written there.
class NamedFolder {
public:
    // dir_ is declared before folder_, so it is initialized first and its path can be used here.
    // It is also destroyed after folder_.
    NamedFolder() : folder_(dir_.path() / PathFromUtf8(kFolder)) { fs::create_directories(folder_); }

    // The stem is the same for every file written here, so a second write with the same extension
    // replaces the first. The temporary stream closes at the end of its statement, which makes the
    // file complete before the path is returned.
    fs::path Write(const std::string& extension, const std::string& bytes) const
    {
        const fs::path file = folder_ / PathFromUtf8(kStem + extension);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // Its one row carries LT7 where the workbooks carry LT6, so a declaration made with it is
    // expected to hold two rows, and one made without it a single row. The amount 5,00 has the
    // decimal comma that both Generate and the command line are told to use.
    fs::path Supplement() const
    {
        RowLists lists;
        TEilute row;
        row.slots = {"LT7", "1", "Petras", "A", "", "", "", "5,00", "0", "0,00", "", "", "", ""};
        lists.EilutesL.push_back(row);
        const fs::path file = folder_ / PathFromUtf8(std::string(kStem) + ".ffdata");
        WriteDeclarationFile(file, lists, {"UAB", "222", "2023"}, {});
        return file;
    }
    // The name differs from the stem used by Write and Supplement, so writing the declaration does
    // not replace the supplement it is made from.
    fs::path Output() const { return folder_ / PathFromUtf8("Deklaracija ė Ω.ffdata"); }

private:
    test::TempDir dir_;
    fs::path folder_;
};

// Reads the declaration back from disk, so the rows the tests count are those really stored. The
// header is needed for the call and then dropped.
RowLists Written(const fs::path& declaration)
{
    RowLists lists;
    DocumentHeader header;
    ImportFFData(declaration, lists, header);
    return lists;
}

// The payer callback gives a fixed answer and the output path comes from the folder, so only the
// book and the supplement vary between calls. An empty supplement means the workbook is used
// alone.
GenerationOutcome Generate(const NamedFolder& folder, const fs::path& book, std::optional<fs::path> supplement)
{
    GenerationRequest request;
    request.workbook = book;
    request.supplement = std::move(supplement);
    request.format = NumberFormat{','};
    request.output = folder.Output();
    request.payer = [] { return PayerSelection{"UAB", "222", "2023"}; };
    GenerationFeedback quiet;
    return GenerateDeclaration(request, quiet);
}

TEST(LithuanianNames, EveryFormatIsReadWithItsSupplementAndWritten)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        for (const bool withSupplement : {false, true}) {
            SCOPED_TRACE(withSupplement ? "with supplement" : "alone");
            // A new folder for each combination of format and supplement, so the output of an
            // earlier run cannot pass for this one's.
            const NamedFolder folder;
            const fs::path book = folder.Write(format.extension, format.book());
            const GenerationOutcome outcome =
                Generate(folder, book, withSupplement ? std::optional(folder.Supplement()) : std::nullopt);
            // The streamed text is evaluated only when the assertion fails, which is when error
            // holds a value, so dereferencing it there is valid.
            ASSERT_FALSE(outcome.error.has_value()) << ErrorText(*outcome.error) << '\n' << ErrorDetail(*outcome.error);
            ASSERT_EQ(outcome.end, GenerationEnd::Written);
            EXPECT_EQ(Written(folder.Output()).EilutesL.size(), withSupplement ? 2u : 1u);
        }
    }
}

TEST(LithuanianNames, ADamagedInputIsNamedInUtf8)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const NamedFolder folder;
        const std::string valid = format.book();
        // An .xlsx or .ods is a zip package with its directory at the end, so the first half of
        // the bytes has lost it.
        const fs::path book = folder.Write(format.extension, valid.substr(0, valid.size() / 2));
        const GenerationOutcome outcome = Generate(folder, book, std::nullopt);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(ErrorText(*outcome.error), "Blogai užpildytas failas " + std::string(kStem) + format.extension);
        // rfind from position 0 can match only at the very start, so the detail must begin with
        // the whole path, while ErrorText above gives the file name alone.
        EXPECT_EQ(ErrorDetail(*outcome.error).rfind(Utf8Path(book) + ": ", 0), 0u) << ErrorDetail(*outcome.error);
        EXPECT_FALSE(fs::exists(folder.Output()));
    }
    const NamedFolder folder;
    // The explicit length keeps the embedded zero bytes. Built from the pointer alone, the string
    // would stop after '<', at three bytes instead of six.
    const fs::path supplement = folder.Write(".ffdata", std::string("\xFF\xFE<\0F\0", 6));
    const GenerationOutcome outcome = Generate(folder, folder.Write(".xlsx", XlsxBook()), supplement);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, GenerationErrorKind::SupplementUnreadable);
    // The valid workbook beside it has the same stem, so the extension is what shows that the
    // supplement is the file named.
    EXPECT_EQ(outcome.error->file, std::string(kStem) + ".ffdata");
    EXPECT_EQ(ErrorDetail(*outcome.error).rfind(Utf8Path(supplement) + ": ", 0), 0u) << ErrorDetail(*outcome.error);
}

TEST(LithuanianNames, TheCommandLineWritesAndNamesThemInUtf8)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const NamedFolder folder;
        const fs::path book = folder.Write(format.extension, format.book());
        // Each call writes the supplement anew and aims at the same output, so the second run
        // below could disturb what the first one wrote.
        const auto run = [&](const fs::path& workbook) {
            std::ostringstream out;
            std::ostringstream err;
            const int code = RunCli({"generate", Utf8Path(workbook), "--payer-name", "UAB", "--payer-code", "222",
                                     "--year", "2023", "--decimal-separator", ",", "--supplement",
                                     Utf8Path(folder.Supplement()), "-o", Utf8Path(folder.Output())},
                                    out, err);
            return std::pair{code, err.str()};
        };
        const auto [written, writtenErr] = run(book);
        ASSERT_EQ(written, 0) << writtenErr;
        EXPECT_EQ(Written(folder.Output()).EilutesL.size(), 2u);

        const std::string valid = format.book();
        // The added word gives the damaged book its own name beside the good one, and the message
        // checked below has to carry that name.
        const fs::path damaged = folder.Write(std::string(" pažeista") + format.extension, valid.substr(0, 40));
        const auto [failed, failedErr] = run(damaged);
        EXPECT_NE(failed, 0);
        EXPECT_NE(failedErr.find(Utf8Path(damaged) + ": "), std::string::npos) << failedErr;
        EXPECT_EQ(Written(folder.Output()).EilutesL.size(), 2u) << "the earlier declaration stays";
    }
}

}  // namespace
}  // namespace somvara
