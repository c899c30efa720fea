/*
 * Checks which folder WorkFolder picks: the program folder if it can be written, else the user's
 * data folder, which then receives the shipped templates, and the program folder again if the data
 * folder cannot be used. The first test goes through these outcomes in a table. The second hands
 * the chosen folder to a MainWindow over a FakeFrontEnd and follows where the window reads, opens
 * and creates files. Both set the global systemFolder to the folder the write check must refuse,
 * and clear it at the end.
 */
#include "desktop/work_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/main_window.h"
#include "fake_front_end.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::Control;
using somvara::desktop::MainWindow;
using somvara::desktop::MessageKind;
using somvara::desktop::WorkFolder;
using somvara::desktop::testing::FakeFrontEnd;
using somvara::test::ReadFile;
using somvara::test::TempDir;

// Makes the parent folders first, since ofstream creates a file but no folders.
void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// root may write everywhere, so a folder installed for the whole system is one this says no to
std::filesystem::path systemFolder;
bool CanWriteButTheSystemFolder(const std::filesystem::path& folder)
{
    // Paths are compared as spelled, not as folders on disk, so systemFolder must have the
    // spelling WorkFolder passes to the check.
    return folder != systemFolder && somvara::desktop::CanWriteIn(folder);
}

// A program folder with the shipped templates and a user's data folder beside it.
struct Installation {
    // Must stay declared before program and data, which are built from it: members are initialised
    // in the order of their declaration.
    TempDir root;
    std::filesystem::path program = root / "programa";
    std::filesystem::path data = root / "duomenys" / "somvara";

    // Fills the program folder alone. The data folder is not created here, so that a test can
    // start with or without one.
    Installation()
    {
        Write(program / "sablonas" / "GPM312.xlsx", "tuscias sablonas");
        Write(program / "sablonas" / "pavyzdys.xlsx", "pavyzdys");
        Write(program / "sablonas" / "senieji" / "2023.xlsx", "senasis");
    }
    std::string Data(const char* name) const { return ReadFile(data / name); }
};

TEST(WorkFolder, WritableProgramFolderIsItsOwnElseTheUsersDataFolderGetsTheTemplates)
{
    struct Case {
        const char* what;
        bool systemWide;       // the program folder cannot be written
        const char* userFile;  // a file of the user's in the data folder before start ("" none)
        bool dataBelowAFile;   // the data folder cannot be made
        bool noDataFolder;
        bool dataChosen;
    };
    const Case cases[] = {
        {"per-user install keeps its own folder", false, "", false, false, false},
        {"per-user install, data folder present", false, "sablonas/GPM312.xlsx", false, false, false},
        {"system-wide: first start", true, "", false, false, true},
        {"system-wide: the user's changed template is kept", true, "sablonas/GPM312.xlsx", false, false, true},
        {"system-wide: the user's payers stay", true, "asmenys.txt", false, false, true},
        {"system-wide: data folder cannot be made", true, "", true, false, false},
        {"system-wide: no data folder on this system", true, "", false, true, false},
    };
    for (const Case& c : cases) {
        Installation install;
        // An empty path equals no folder of the test, so for a per-user install the decision is
        // left to CanWriteIn.
        systemFolder = c.systemWide ? install.program : std::filesystem::path();
        std::optional<std::filesystem::path> data = install.data;
        if (c.dataBelowAFile) {
            // A plain file stands where a parent folder would be needed, so the data folder cannot
            // be created, not even by root.
            Write(install.root / "failas", "x");
            data = install.root / "failas" / "somvara";
        }
        if (c.noDataFolder)
            data.reset();
        if (*c.userFile != '\0')
            Write(install.data / c.userFile, "naudotojo");

        const std::filesystem::path chosen = WorkFolder(install.program, data, CanWriteButTheSystemFolder);
        EXPECT_EQ(chosen, c.dataChosen ? install.data : install.program) << c.what;
        // Checked ahead of the continue below, so it also covers the cases where the data folder
        // is not chosen.
        if (*c.userFile != '\0') {
            EXPECT_EQ(ReadFile(install.data / c.userFile), "naudotojo") << c.what;
        }
        if (!c.dataChosen) {
            // nothing is copied into a folder that is not used
            EXPECT_FALSE(std::filesystem::exists(install.data / "sablonas" / "pavyzdys.xlsx")) << c.what;
            continue;
        }
        // every shipped file the user lacks, in its subfolder too, and nothing else
        if (std::string(c.userFile) != "sablonas/GPM312.xlsx") {
            EXPECT_EQ(install.Data("sablonas/GPM312.xlsx"), "tuscias sablonas") << c.what;
        }
        EXPECT_EQ(install.Data("sablonas/pavyzdys.xlsx"), "pavyzdys") << c.what;
        EXPECT_EQ(install.Data("sablonas/senieji/2023.xlsx"), "senasis") << c.what;
        int files = 0;
        // The iterator also yields the subfolders, which add 0 to the count.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(install.data))
            files += entry.is_regular_file();
        // Three templates are shipped. A user's own GPM312.xlsx stands in for one of them, so the
        // total stays 3, while asmenys.txt comes on top and makes 4.
        EXPECT_EQ(files, std::string(c.userFile) == "asmenys.txt" ? 4 : 3) << c.what;
    }
    systemFolder.clear();
}

TEST(WorkFolder, WindowKeepsEveryFileInTheDataFolderAndWarnsOnlyWhenThatCannotBeWritten)
{
    Installation install;
    systemFolder = install.program;
    Write(install.data / "asmenys.txt", "UAB Alfa;111\r\nUAB Beta;222\r\n");
    // The stored number counts from 0: asmuo=1 selects the second payer in the list, whose code
    // 222 is expected below.
    Write(install.data / "_nustatymai.ini", "[NUSTATYMAI]\r\nasmuo=1\r\n");

    FakeFrontEnd front;
    MainWindow window(WorkFolder(install.program, install.data, CanWriteButTheSystemFolder), front);
    window.FormCreate();
    window.FormShow();
    EXPECT_TRUE(front.messages.empty());
    EXPECT_EQ(front.lists.at(Control::cb_asmuo).size(), 2u);
    EXPECT_EQ(window.SelectedPayerCode().value_or("-"), "222");

    window.btn_templateClick();
    window.btn_formosClick();
    window.btn_openClick();
    ASSERT_EQ(front.opened.size(), 2u);
    // Dividing by "" ends the path with a separator, and paths with and without one compare
    // unequal. The opened folders are therefore expected with it, the start folder of the file
    // question without.
    EXPECT_EQ(front.opened[0], install.data / "sablonas" / "");
    EXPECT_EQ(front.opened[1], install.data / "formos" / "");
    EXPECT_TRUE(std::filesystem::is_directory(install.data / "formos"));
    ASSERT_EQ(front.fileQuestions.size(), 1u);
    EXPECT_EQ(front.fileQuestions[0].startFolder, install.data / "sablonas");
    EXPECT_FALSE(std::filesystem::exists(install.program / "formos"));

    // neither folder takes files: the window says so, naming the program folder
    Write(install.root / "failas", "x");
    const std::filesystem::path unwritable = install.root / "failas" / "programa";
    FakeFrontEnd stuck;
    // The default write check is enough here: both folders lie below the plain file "failas", so
    // neither can be made, and WorkFolder falls back to the program folder that the warning must
    // name.
    MainWindow readOnly(WorkFolder(unwritable, install.root / "failas" / "somvara"), stuck);
    readOnly.FormCreate();
    readOnly.FormShow();
    ASSERT_EQ(stuck.messages.size(), 1u);
    EXPECT_EQ(stuck.messages[0].kind, MessageKind::Warning);
    EXPECT_NE(stuck.messages[0].text.find(unwritable.string()), std::string::npos) << stuck.messages[0].text;
    systemFolder.clear();
}

}  // namespace
