#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>

#include "desktop/payer_file.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::PayerFile;
using somvara::desktop::PayerFileError;
using somvara::test::ReadFile;
using somvara::test::TempDir;

TEST(PayerFileFailure, FailedRewriteKeepsTheOldFile)
{
    TempDir dir;
    PayerFile file{dir / "asmenys.txt"};
    const std::string old = std::string(200, 'x') + ";1\r\n";
    std::ofstream(file.path(), std::ios::binary) << old;
    // the file system refuses files longer than the old one, so the rewrite fails part-way
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(old.size());
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        file.AddLine("UAB Alfa;123");
    } catch (const PayerFileError& error) {
        message = error.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_NE(message.find(file.path().string()), std::string::npos) << message;
    EXPECT_EQ(ReadFile(file.path()), old);
    // no temporary left behind: only the list and its lock file
    std::set<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path());
    EXPECT_EQ(left, (std::set<std::filesystem::path>{file.path(), file.lockPath()}));
}

}  // namespace
