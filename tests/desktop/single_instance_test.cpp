#include <gtest/gtest.h>

#include "desktop/single_instance.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::InstanceName;
using somvara::desktop::SingleInstance;
using somvara::test::TempDir;

TEST(SingleInstance, OneClaimAFolderAndOthersRunBesideIt)
{
    TempDir root;
    std::filesystem::create_directories(root / "pirma");
    std::filesystem::create_directories(root / "antra");
    {
        const SingleInstance first(root / "pirma");
        EXPECT_TRUE(first.First());
        // the same folder, spelled another way
        const SingleInstance again(root.path() / "antra" / ".." / "pirma" / "");
        EXPECT_FALSE(again.First());
        EXPECT_EQ(again.Name(), first.Name());
        // another installation is not held back
        const SingleInstance other(root / "antra");
        EXPECT_TRUE(other.First());
        EXPECT_NE(other.Name(), first.Name());
    }
    // the claim ends with its holder
    EXPECT_TRUE(SingleInstance(root / "pirma").First());
}

TEST(SingleInstance, NameStaysForAFolderAndDiffersBetweenFolders)
{
    TempDir root;
    std::filesystem::create_directories(root / "Somvara");
    const std::string name = InstanceName(root / "Somvara");
    EXPECT_EQ(name.rfind("somvara-", 0), 0u) << name;
    EXPECT_EQ(InstanceName(root.path() / "." / "Somvara"), name);
    // a folder not made yet is named as it will be
    EXPECT_NE(InstanceName(root / "Somvara2"), name);
    EXPECT_EQ(InstanceName(root / "Somvara2"), InstanceName(root.path() / "Somvara2" / ""));
}

TEST(SingleInstance, NoRunningWindowToBringForwardIsSaid)
{
    TempDir root;
    const SingleInstance first(root.path());
    const SingleInstance later(root.path());
    ASSERT_FALSE(later.First());
    // the first never answers: the later start gives up instead of waiting on (Wine's first look
    // at the windows alone may take seconds)
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(later.BringRunningForward(std::chrono::milliseconds(300)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
