/*
 * Checks atomic replacement under conditions particular to Windows: untranslated line ends, a
 * target held open through another handle, the read-only attribute, and a process killed in the
 * middle of writing. Replace and OpenElsewhere set up the first cases within one process. The
 * killed writers run in a child process through EXPECT_EXIT, and KilledKeeping lets parent and
 * child work in the same folder, so the parent can inspect what the child left.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ffdata/atomic_file.h"
#include "temporary_folder.h"

namespace somvara {
namespace {

using namespace test;

void Replace(const fs::path& target, const std::string& text)
{
    WriteFileAtomically(target, [&](std::ostream& out) { out << text; });
}

// A program holding the file open, as a viewer does, for as long as the object lives.
class OpenElsewhere {
public:
    OpenElsewhere(const fs::path& file, DWORD access, DWORD sharing)
        : handle_(CreateFileW(file.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~OpenElsewhere() { CloseHandle(handle_); }
    // Asserted before the replacement is tried, since without a real hold on the file the case
    // would test nothing.
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST_F(TemporaryFolder, BytesReachTheFileAsWritten)
{
    // no text mode: "\n" stays one byte and Ctrl-Z ends nothing
    const std::string bytes = std::string("\xEF\xBB\xBF<a>\n\r\n\x1A\0z", 12) + std::string(200000, '\n');
    const fs::path target = folder_ / "GPM312.ffdata";
    // The length 12 given for the literal keeps its zero byte and the z after it. With 200000 line
    // feeds the file must be 200012 bytes; text mode would add a carriage return for each line
    // feed.
    Replace(target, bytes);
    EXPECT_EQ(Read(target), bytes);
    // and again over the file now there
    Replace(target, "kitas\n");
    EXPECT_EQ(Read(target), "kitas\n");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(TemporaryFolder, FileHeldByAnotherProgramIsNamedAndKept)
{
    struct Case {
        const char* what;
        DWORD access;
        DWORD sharing;
    };
    const fs::path target = folder_ / "GPM312.ffdata";
    // None of the cases grants FILE_SHARE_DELETE, without which Windows refuses to rename or
    // replace a file that is open, even when its holder merely reads.
    for (const Case& c : {Case{"reader sharing reading", GENERIC_READ, FILE_SHARE_READ},
                          Case{"reader sharing writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
                          Case{"writer sharing nothing", GENERIC_WRITE, 0}}) {
        Write(target, "earlier");
        // Opened after Write and closed at the end of the round, so the next round can write the
        // file again.
        OpenElsewhere viewer(target, c.access, c.sharing);
        ASSERT_TRUE(viewer.open()) << c.what;
        try {
            Replace(target, "new");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileInUseError& e) {
            EXPECT_EQ(e.place().file, target.string()) << c.what;
            EXPECT_EQ(e.reason(), "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą")
                << c.what;
        }
        EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"}) << c.what;
    }
    // Read once the last holder is gone: it shares nothing, so opening the file during its round
    // would fail.
    EXPECT_EQ(Read(target), "earlier");
}

TEST_F(TemporaryFolder, ReadOnlyFileIsRefusedAndKept)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectWriteError([&] { Replace(target, "new"); }, target, EACCES);
    // Windows refuses to delete a file with the read-only attribute, so it is cleared before the
    // test ends.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(TemporaryFolder, KilledWriterLeavesNoTemporaryFile)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    Write(target, "earlier");
    EXPECT_EXIT(WriteFileAtomically(target,
                                    [](std::ostream& out) {
                                        // The flush pushes the megabyte out of the stream before
                                        // the kill. TerminateProcess runs no destructors, so no
                                        // cleanup code of the writer gets a turn.
                                        out << std::string(1 << 20, 'x') << std::flush;
                                        TerminateProcess(GetCurrentProcess(), 9);
                                    }),
                testing::ExitedWithCode(9), "");
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

// A death test's child runs the test anew in a process of its own, with a temporary folder of its
// own: it is told the parent's through the environment, which it inherits.
class KilledKeeping : public TemporaryFolder {
protected:
    void SetUp() override
    {
        // Must come first, as it provides folder_ for the parent's branch below.
        TemporaryFolder::SetUp();
        wchar_t given[MAX_PATH];
        // Zero means the variable is not set, which marks the parent; it publishes its folder
        // before the child starts. The child finds the variable and takes that folder instead of
        // its own.
        if (GetEnvironmentVariableW(kVariable, given, MAX_PATH) > 0) {
            folder = given;
        } else {
            folder = folder_;
            SetEnvironmentVariableW(kVariable, folder.c_str());
        }
    }
    // A null value deletes the variable. Left set, it would make the next test of this fixture in
    // the same process believe it is a child.
    void TearDown() override { SetEnvironmentVariableW(kVariable, nullptr); }

    static constexpr const wchar_t* kVariable = L"SOMVARA_KILLED_KEEPING_FOLDER";
    fs::path folder;
};

TEST_F(KilledKeeping, LeavesTheEarlierFileUnderOneOfItsNames)
{
    const fs::path target = folder / "GPM312.ffdata";
    const fs::path kept = folder / PathFromUtf8("ankstesnės");
    // The child runs this line too, in the shared folder, and writes the same bytes again before
    // it reaches the kill.
    Write(target, "earlier");
    EXPECT_EXIT(WriteFileKeepingEarlier(
                    target, [](std::ostream& out) { out << "new"; },
                    KeepingIn(kept, [](const fs::path&) { TerminateProcess(GetCurrentProcess(), 9); })),
                testing::ExitedWithCode(9), "");
    // The kill falls after keeping and before replacing, so both names hold the earlier bytes.
    // Unlike after an exception, the kept name stays, because nothing ran to remove it.
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Read(kept / "kept.ffdata"), "earlier");
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"GPM312.ffdata", "ankstesnės"}));
}

}  // namespace
}  // namespace somvara
