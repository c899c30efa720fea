/*
 * Checks that a declaration file is replaced whole or left as it was, and that a failed write
 * reports the path and error number behind it. The tests put an earlier file, a folder or nothing
 * at the target, run the writer, then read the bytes back and list the folder, where a forgotten
 * temporary file would show as an extra name. Later tests cover the export into a formos folder,
 * the variant that keeps the earlier file under a second name, and the table turning error numbers
 * into reasons.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "declaration/write_error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "temporary_folder.h"

namespace somvara {
namespace {

using namespace test;

TEST_F(DeclarationFile, ReplacesALongerEarlierFileWhole)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, std::string(100000, 'x'));
    WriteDeclarationFile(target, lists_, selection_, {});
    std::string written = Read(target);
    EXPECT_TRUE(written.starts_with("\xEF\xBB\xBF<?xml"));
    EXPECT_TRUE(written.ends_with("</FFData>\r\n"));
    // Looks for 21 x in a row: writing over the old 100000 bytes without cutting the file would
    // leave such a run after the closing tag.
    EXPECT_EQ(written.find('x' + std::string(20, 'x')), std::string::npos);
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, FailureWhileWritingKeepsTheEarlierFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    // Brings the list to more than 30 rows, so the callback's row 25 comes while rows are still
    // being written.
    for (int i = 0; i < 30; ++i)
        lists_.EilutesL.push_back(lists_.EilutesL[0]);
    ExportProgress progress{{}, [](std::size_t row) {
                                if (row == 25)
                                    throw std::runtime_error("stopped");
                            }};
    EXPECT_THROW(WriteDeclarationFile(target, lists_, selection_, {}, progress), std::runtime_error);
    EXPECT_EQ(Read(target), "earlier");
    // A half-written temporary file would appear here as a second name.
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, TargetThatIsAFolderIsNamedWithTheReason)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    fs::create_directory(target);
    // A file inside makes it visible if the writer removed or emptied the folder to make room for
    // its own file.
    Write(target / "inside", "kept");
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, EISDIR);
    EXPECT_EQ(Read(target / "inside"), "kept");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, MissingFolderIsNamedWithTheReason)
{
    const fs::path target = folder_ / "missing" / "GPM312.ffdata";
    // The writer does not create the parent folder, and the error names the whole target path, not
    // the folder that is absent.
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, ENOENT);
}

TEST_F(DeclarationFile, ExportCreatesFormosAndReadsBack)
{
    const fs::path written = Export2XML(folder_, lists_, selection_, {});
    EXPECT_EQ(written, folder_ / "formos" / "GPM312.ffdata");
    // a second export replaces the file in the folder that now exists
    lists_.EilutesL.push_back(lists_.EilutesL[0]);
    Export2XML(folder_, lists_, selection_, {});
    RowLists readBack;
    DocumentHeader header;
    ImportFFData(written, readBack, header);
    // Two rows prove that the second export landed at the path the first one returned; the file of
    // the first export would give one.
    EXPECT_EQ(readBack.EilutesL.size(), 2u);
    EXPECT_EQ(header.mmPavad, "UAB");
}

TEST_F(DeclarationFile, ExportNamesAFormosItCannotCreate)
{
    // Export creates formos itself but not the folder above it, so creating formos fails with
    // ENOENT and the error names formos, not the file meant for it.
    ExpectWriteError([&] { Export2XML(folder_ / "missing", lists_, selection_, {}); }, folder_ / "missing" / "formos",
                     ENOENT);
    Write(folder_ / "formos", "a file");
    ExpectWriteError([&] { Export2XML(folder_, lists_, selection_, {}); }, folder_ / "formos", ENOTDIR);
}

// the earlier file is on disk under one of its names whatever stops the replacing
TEST_F(TemporaryFolder, FailureAfterKeepingLeavesTheEarlierFileInPlace)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    fs::path keptAt;
    // The callback given to Keeping runs between the two steps: the earlier file already has its
    // second name and the target is not yet replaced. Throwing there must undo the first step.
    EXPECT_THROW(WriteFileKeepingEarlier(
                     target, [](std::ostream& out) { out << "new"; }, Keeping([&](const fs::path& kept) {
                         keptAt = kept;
                         EXPECT_EQ(Read(kept), "earlier");
                         EXPECT_EQ(Read(target), "earlier");
                         throw std::runtime_error("stopped");
                     })),
                 std::runtime_error);
    // Set inside the callback, so this also proves that the callback ran.
    EXPECT_EQ(keptAt, folder_ / PathFromUtf8("ankstesnės") / "kept.ffdata");
    EXPECT_EQ(Read(target), "earlier");
    // nothing replaced, so nothing kept twice and no temporary file left
    EXPECT_EQ(Files(folder_ / PathFromUtf8("ankstesnės")), std::vector<std::string>{});
    // The emptied folder for earlier files stays. The extra parentheses keep the macro from taking
    // the comma inside the braces as an argument separator.
    EXPECT_EQ(Files(folder_), (std::vector<std::string>{"GPM312.ffdata", "ankstesnės"}));

    // once replaced, the earlier bytes are those kept
    EXPECT_EQ(WriteFileKeepingEarlier(
                  target, [](std::ostream& out) { out << "new"; }, Keeping()),
              keptAt);
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Read(keptAt), "earlier");
}

TEST(WriteFailureReason, KnownCausesAreExplainedAndOthersGiveTheSystemTextApart)
{
    const struct {
        int errorNumber;
        const char* reason;
    } cases[] = {
        {ENOSPC, "diske nebeliko vietos"},
        {EFBIG, "failas per didelis"},
        {EACCES, "nėra leidimo rašyti"},
        {EPERM, "nėra leidimo rašyti"},
        {EROFS, "diskas skirtas tik skaityti"},
        {ENOENT, "aplankas neegzistuoja"},
        {EISDIR, "tokiu vardu jau yra aplankas"},
        // the causes a read shares
        {ENOTDIR, "kelyje vietoj aplanko yra failas"},
        {ENAMETOOLONG, "per ilgas failo vardas"},
        {ELOOP, "per daug simbolinių nuorodų"},
        {EIO, "disko įvesties ar išvesties klaida"},
        {EMFILE, "atverta per daug failų"},
        {ENFILE, "atverta per daug failų"},
        {ENOMEM, "trūksta atminties"},
        {EBUSY, "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą"},
        {ETXTBSY, "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteFailureReason(c.errorNumber), c.reason) << std::strerror(c.errorNumber);
        // a named cause needs no system text after it
        EXPECT_EQ(WriteError("f", c.errorNumber).technical(), "") << std::strerror(c.errorNumber);
    }
    // EXDEV stands for causes without a text of their own: the reason becomes the general one, and
    // the system's message with the number goes into technical().
    const WriteError other("f", EXDEV);
    EXPECT_EQ(other.reason(), "sistemos klaida");
    EXPECT_EQ(other.technical(), std::string(std::strerror(EXDEV)) + " (errno " + std::to_string(EXDEV) + ")");
}

}  // namespace
}  // namespace somvara
