/*
 * Shows that an add fails with an error naming the list, and changes nothing, while another handle
 * denies all sharing of the file.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <set>

#include "desktop/payer_file.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::PayerFile;
using somvara::desktop::PayerFileError;
using somvara::test::ReadFile;
using somvara::test::TempDir;

TEST(PayerFileFailure, ListHeldByAnotherProgramIsKept)
{
    TempDir dir;
    PayerFile file{dir / "asmenys.txt"};
    const std::string old = "UAB Beta;2\r\n";
    std::ofstream(file.path(), std::ios::binary) << old;
    // an editor holding the list open without sharing it
    HANDLE held = CreateFileW(file.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string message;
    try {
        file.AddLine("UAB Alfa;1");
    } catch (const PayerFileError& error) {
        message = error.what();
    }
    // Closed before the checks, because reading the list back would be refused as well.
    CloseHandle(held);
    EXPECT_NE(message.find("asmenys.txt"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(file.path()), old);
    // no temporary left behind: only the list and its lock file
    std::set<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path());
    EXPECT_EQ(left, (std::set<std::filesystem::path>{file.path(), file.lockPath()}));
}

}  // namespace
