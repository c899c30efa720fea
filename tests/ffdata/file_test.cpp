#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "declaration/write_error.h"
#include "ffdata/atomic_file.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "support/temp_dir.h"

namespace somvara {

void PrintTo(TemporaryKind kind, std::ostream* out) { *out << (kind == TemporaryKind::Unnamed ? "unnamed" : "named"); }

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

mode_t Mode(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TemporaryFolder : public testing::Test {
protected:
    // names of the files the folder holds
    std::vector<std::string> Files(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static void ExpectWriteError(const std::function<void()>& action, const fs::path& place, int errorNumber)
    {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.place().file, place.string());
            EXPECT_EQ(e.reason(), WriteFailureReason(errorNumber)) << "expected: " << std::strerror(errorNumber);
        }
    }

    test::TempDir temp_;
    const fs::path folder_ = temp_.path();
};

class DeclarationFile : public TemporaryFolder {
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        TEilute row;
        row.slot(3) = "JONAS";
        lists_.EilutesL.push_back(row);
    }

    RowLists lists_;
    PayerSelection selection_{"Uab", std::string("1"), "2023"};
};

TEST_F(DeclarationFile, ReplacesALongerEarlierFileWhole)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, std::string(100000, 'x'));
    WriteDeclarationFile(target, lists_, selection_, {});
    std::string written = Read(target);
    EXPECT_TRUE(written.starts_with("\xEF\xBB\xBF<?xml"));
    EXPECT_TRUE(written.ends_with("</FFData>\r\n"));
    EXPECT_EQ(written.find('x' + std::string(20, 'x')), std::string::npos);
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, FailureWhileWritingKeepsTheEarlierFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    for (int i = 0; i < 30; ++i)
        lists_.EilutesL.push_back(lists_.EilutesL[0]);
    ExportProgress progress{{}, [](std::size_t row) {
                                if (row == 25)
                                    throw std::runtime_error("stopped");
                            }};
    EXPECT_THROW(WriteDeclarationFile(target, lists_, selection_, {}, progress), std::runtime_error);
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, TargetThatIsAFolderIsNamedWithTheReason)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    fs::create_directory(target);
    Write(target / "inside", "kept");
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, EISDIR);
    EXPECT_EQ(Read(target / "inside"), "kept");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, MissingFolderIsNamedWithTheReason)
{
    const fs::path target = folder_ / "missing" / "GPM312.ffdata";
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, ENOENT);
}

TEST_F(DeclarationFile, ReadOnlyFolderKeepsTheEarlierFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectWriteError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target, EACCES);
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(Read(target), "earlier");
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
    EXPECT_EQ(readBack.EilutesL.size(), 2u);
    EXPECT_EQ(header.mmPavad, "UAB");
}

TEST_F(DeclarationFile, ExportNamesAFormosItCannotCreate)
{
    ExpectWriteError([&] { Export2XML(folder_ / "missing", lists_, selection_, {}); }, folder_ / "missing" / "formos",
                     ENOENT);
    Write(folder_ / "formos", "a file");
    ExpectWriteError([&] { Export2XML(folder_, lists_, selection_, {}); }, folder_ / "formos", ENOTDIR);
}

TEST(WriteFailureReason, KnownCausesAreExplainedAndOthersKeepTheSystemText)
{
    for (int known : {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EISDIR})
        EXPECT_NE(WriteFailureReason(known), std::strerror(known)) << std::strerror(known);
    EXPECT_EQ(WriteFailureReason(EXDEV), std::strerror(EXDEV));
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
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            Replace(target, std::string(1 << 20, 'x'));
        } catch (const WriteError& e) {
            std::fprintf(stderr, "%s\n", e.what());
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

TEST_P(AtomicWrite, ReplacedFileKeepsItsPermissionBits)
{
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
    ASSERT_EQ(::chmod((folder_ / "readonly").c_str(), 0444), 0);
    fs::create_symlink("readonly", folder_ / "link-to-readonly");
    fs::create_symlink("loop", folder_ / "loop");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0666), 0);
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
                         [](const auto& info) { return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named"; });

TEST_F(TemporaryFolder, KilledWriterLeavesNoTemporaryFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    EXPECT_EXIT(WriteFileAtomically(target,
                                    [](std::ostream& out) {
                                        out << std::string(1 << 20, 'x') << std::flush;
                                        std::raise(SIGKILL);
                                    }),
                testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

}  // namespace
}  // namespace somvara
