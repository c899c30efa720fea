#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "declaration/error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "temp_folder.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DeclarationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        TEilute row;
        row.slot(3) = "JONAS";
        lists_.EilutesL.push_back(row);
    }

    // names of the files the folder holds
    std::vector<std::string> Files(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void ExpectError(const std::function<void()>& action, const fs::path& place, const char* reason)
    {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.place().file, place.string());
            EXPECT_NE(e.reason().find(reason), std::string::npos) << e.reason();
        }
    }

    testing::TempFolder temp_;
    const fs::path& folder_ = temp_.path();
    RowLists lists_;
    PayerSelection selection_{"Uab", std::string("1"), "2023"};
};

TEST_F(DeclarationFile, ReplacesALongerEarlierFileWhole)
{
    const fs::path target = folder_ / "GPM312.ffdata";
    std::ofstream(target) << std::string(100000, 'x');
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
    std::ofstream(target) << "earlier";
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
    std::ofstream(target / "inside") << "kept";
    ExpectError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target,
                "cannot replace the file");
    EXPECT_EQ(Read(target / "inside"), "kept");
    EXPECT_EQ(Files(folder_), std::vector<std::string>{"GPM312.ffdata"});
}

TEST_F(DeclarationFile, MissingFolderIsNamedWithTheReason)
{
    const fs::path target = folder_ / "missing" / "GPM312.ffdata";
    ExpectError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target,
                "No such file or directory");
}

TEST_F(DeclarationFile, ReadOnlyFolderKeepsTheEarlierFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    const fs::path target = folder_ / "GPM312.ffdata";
    std::ofstream(target) << "earlier";
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectError([&] { WriteDeclarationFile(target, lists_, selection_, {}); }, target,
                "Permission denied");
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
    ExpectError([&] { Export2XML(folder_ / "missing", lists_, selection_, {}); },
                folder_ / "missing" / "formos", "No such file or directory");
    std::ofstream(folder_ / "formos") << "a file";
    ExpectError([&] { Export2XML(folder_, lists_, selection_, {}); }, folder_ / "formos",
                "Not a directory");
}

}  // namespace
}  // namespace somvara
