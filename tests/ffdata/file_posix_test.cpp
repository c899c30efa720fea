/*
 * Checks on POSIX systems that replacing a declaration file leaves either the whole new text or
 * the earlier file, keeps links and permission bits, and leaves no temporary file in the folder.
 * The AtomicWrite tests run once for each TemporaryKind, which Replace hands on from GetParam.
 * Cases that limit or kill the process run in the child process of EXPECT_EXIT, and the parent
 * then looks at what is left on disk. The reader is tested with a file that has no end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "ffdata/atomic_file.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "temporary_folder.h"

namespace somvara {

// GoogleTest finds PrintTo through the namespace of the argument's type, so it stands outside the
// anonymous namespace below.
void PrintTo(TemporaryKind kind, std::ostream* out) { *out << (kind == TemporaryKind::Unnamed ? "unnamed" : "named"); }

namespace {

using namespace test;

mode_t Mode(const fs::path& file)
{
    struct stat status {};
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A
    // failed stat gives 0, which no test expects as a mode, so it shows up as a mismatch.
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(WriteFailureReason, DiskQuotaIsExplained)
{
    EXPECT_EQ(WriteFailureReason(EDQUOT), "išnaudota disko vietos kvota");
}

TEST_F(DeclarationFile, ReadOnlyFolderKeepsTheEarlierFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    // Without the write bit no entry can be created or renamed in the folder. The execute bit
    // stays, so the target itself can still be reached.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, EACCES);
    // The write bit has to come back, because entries cannot be deleted from a folder without it.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(Read(target), "earlier");
}

TEST(ImportFFData, EndlessFileIsRefusedByItsStart)
{
    RowLists lists;
    DocumentHeader header;
    try {
        // Reading /dev/zero never reaches an end, so a reader that took in the whole file before
        // judging it would not return.
        ImportFFData("/dev/zero", lists, header);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(e.reason().find("nėra FFData dokumentas"), std::string::npos) << e.reason();
    }
}

// The atomic writer with either kind of temporary file.
class AtomicWrite : public TemporaryFolder, public testing::WithParamInterface<TemporaryKind> {
protected:
    void Replace(const fs::path& target, const std::string& text)
    {
        WriteFileAtomically(
            target, [&](std::ostream& out) { out << text; }, GetParam());
    }

    // Runs in a child process, where the limit holds alone: writes past it fail with EFBIG.
    [[noreturn]] void ReplaceBeyondTheFileSizeLimit(const fs::path& target)
    {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Crossing the limit raises SIGXFSZ, which by default kills the process. Once it is
        // ignored, the write returns EFBIG and can surface as a WriteError.
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            Replace(target, std::string(1 << 20, 'x'));
        } catch (const WriteError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // _Exit skips destructors and exit handlers, so the child does not tear down the
            // fixture's folder that the parent still has to examine. The code is 0 for an error
            // naming the target, 3 for one naming another file and 2 when nothing was thrown; the
            // text on stderr is matched by EXPECT_EXIT.
            std::_Exit(e.place().file == target.string() ? 0 : 3);
        }
        std::_Exit(2);
    }
};

TEST_P(AtomicWrite, FileSystemRefusingTheWriteKeepsTheEarlierFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    EXPECT_EXIT(ReplaceBeyondTheFileSizeLimit(target), testing::ExitedWithCode(0), WriteFailureReason(EFBIG));
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_P(AtomicWrite, LinkStaysAndTheFileItNamesIsReplaced)
{
    fs::create_directory(folder_ / "kitur");
    struct Case {
        const char* what;
        std::string link;                    // the link written through, relative to the folder
        std::vector<std::string> linkTexts;  // each link's text, first to last
        std::string file;                    // the file they finally name
        bool fileExists;
    };
    const std::vector<Case> cases = {
        {"relative link", "a.ffdata", {"kitur/a.ffdata"}, "kitur/a.ffdata", true},
        {"absolute link", "b.ffdata", {(folder_ / "kitur/b.ffdata").string()}, "kitur/b.ffdata", true},
        {"link to a link", "c.ffdata", {"kitur/c1.ffdata", "c2.ffdata"}, "kitur/c2.ffdata", true},
        {"link to no file yet", "d.ffdata", {"kitur/d.ffdata"}, "kitur/d.ffdata", false},
    };
    for (const auto& c : cases) {
        std::vector<fs::path> links{folder_ / c.link};
        // Builds the chain link by link. For "c.ffdata" the first text names kitur/c1.ffdata,
        // which becomes a link itself; its text "c2.ffdata" counts from its own folder, so the
        // chain ends at kitur/c2.ffdata. The last text names the file, so no further link is added
        // for it.
        for (std::size_t i = 0; i < c.linkTexts.size(); ++i) {
            fs::create_symlink(c.linkTexts[i], links.back());
            if (i + 1 < c.linkTexts.size())
                links.push_back(links.back().parent_path() / c.linkTexts[i]);
        }
        if (c.fileExists)
            Write(folder_ / c.file, "earlier");

        Replace(folder_ / c.link, "new");

        for (std::size_t i = 0; i < links.size(); ++i) {
            EXPECT_TRUE(fs::is_symlink(links[i])) << c.what;
            EXPECT_EQ(fs::read_symlink(links[i]).string(), c.linkTexts[i]) << c.what;
        }
        EXPECT_EQ(Read(folder_ / c.file), "new") << c.what;
    }
    EXPECT_EQ(Files(folder_ / "kitur"),
              (std::vector<std::string>{"a.ffdata", "b.ffdata", "c1.ffdata", "c2.ffdata", "d.ffdata"}));
}

TEST_P(AtomicWrite, NameOfAnyLengthTheFolderTakesIsWritten)
{
    // the temporary beside the file must fit too, however little room the name leaves
    std::vector<std::string> names;
    // Linux file systems commonly take names of up to 255 bytes, so the longest one leaves no room
    // for a suffix. Each name ends in the last digit of its length: 242 gives 241 times 'a' and
    // then "2".
    for (std::size_t length : {std::size_t(1), std::size_t(242), std::size_t(243), std::size_t(250), std::size_t(255)})
        names.push_back(std::string(length - 1, 'a') + std::to_string(length % 10));
    for (const std::string& name : names) {
        Write(folder_ / name, "earlier");
        Replace(folder_ / name, "new");
        EXPECT_EQ(Read(folder_ / name), "new") << name.size();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Files(folder_), names);
}

TEST_P(AtomicWrite, ReplacedFileKeepsItsPermissionBits)
{
    // A fixed umask makes the results predictable. It would take the group's write bit from 0620
    // and 0666, so these modes survive only if the writer sets them explicitly, while a new file
    // comes out as 0666 less 022, which is 0644.
    const mode_t savedMask = ::umask(022);
    for (mode_t mode : {mode_t(0600), mode_t(0620), mode_t(0666), mode_t(0751), mode_t(0200)}) {
        const fs::path target = folder_ / ("mode" + std::to_string(mode));
        Write(target, "earlier");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        Replace(target, "new");
        EXPECT_EQ(Mode(target), mode) << std::oct << mode;
        EXPECT_EQ(Read(target), "new");
    }
    // a new file gets the usual bits less the umask
    Replace(folder_ / "new.ffdata", "new");
    EXPECT_EQ(Mode(folder_ / "new.ffdata"), mode_t(0644));
    ::umask(savedMask);
}

TEST_P(AtomicWrite, RefusesWhatCannotBeReplacedAndKeepsIt)
{
    Write(folder_ / "file", "kept");
    Write(folder_ / "readonly", "kept");
    // A rename needs write permission on the folder, not on the file it replaces, so a read-only
    // target is refused only if the writer looks for it.
    ASSERT_EQ(::chmod((folder_ / "readonly").c_str(), 0444), 0);
    fs::create_symlink("readonly", folder_ / "link-to-readonly");
    // This link names itself, so resolving it never ends and the system reports ELOOP.
    fs::create_symlink("loop", folder_ / "loop");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0666), 0);
    // Each refusal must leave exactly this list, which also shows that no temporary file stays
    // behind.
    const std::vector<std::string> before = Files(folder_);
    struct Case {
        const char* target;
        int errorNumber;
    };
    for (const Case& c : std::vector<Case>{
             {"readonly", EACCES}, {"link-to-readonly", EACCES}, {"file/GPM312.ffdata", ENOTDIR}, {"loop", ELOOP}}) {
        ExpectWriteError([&] { Replace(folder_ / c.target, "new"); }, folder_ / c.target, c.errorNumber);
        EXPECT_EQ(Files(folder_), before) << c.target;
    }
    // a device or a pipe would be swapped for a plain file
    EXPECT_THROW(Replace(folder_ / "fifo", "new"), WriteError);
    EXPECT_EQ(fs::status(folder_ / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(Read(folder_ / "readonly"), "kept");
    EXPECT_EQ(Read(folder_ / "file"), "kept");
}

INSTANTIATE_TEST_SUITE_P(TemporaryKinds, AtomicWrite, testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const auto& test) { return test.param == TemporaryKind::Unnamed ? "Unnamed" : "Named"; });

TEST_F(TemporaryFolder, KilledWriterLeavesNoTemporaryFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    EXPECT_EXIT(WriteFileAtomically(target,
                                    [](std::ostream& out) {
                                        // The flush hands the data to the temporary file before
                                        // the signal, so the writer dies in the middle of its
                                        // work. SIGKILL cannot be caught, so no clean-up code gets
                                        // to run.
                                        out << std::string(1 << 20, 'x') << std::flush;
                                        std::raise(SIGKILL);
                                    }),
                testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(TemporaryFolder, KilledWhileKeepingLeavesTheEarlierFileUnderOneOfItsNames)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    // The signal strikes inside the callback given to Keeping. By then the earlier text must
    // already stand under its kept name, while the target still holds it too and "new" is not yet
    // in place.
    EXPECT_EXIT(
        WriteFileKeepingEarlier(
            target, [](std::ostream& out) { out << "new"; }, Keeping([](const fs::path&) { std::raise(SIGKILL); })),
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Read(folder_ / PathFromUtf8("ankstesnės") / "kept.ffdata"), "earlier");
    EXPECT_EQ(Files(folder_), (std::vector<std::string>{"GPM312.ffdata", "ankstesnės"}));
}

}  // namespace
}  // namespace somvara
