/*
 * Gives tests a fixture with a folder of their own, whole-file reading and writing, and a check
 * that an action fails with the expected place and reason. Settings for keeping an earlier file
 * are built here too, with a fixed stem so that a test knows the kept name beforehand. The derived
 * fixture adds a small declaration, one L row and a payer, with the row put in by SetUp before the
 * test body runs.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "declaration/path_text.h"
#include "declaration/write_error.h"
#include "ffdata/atomic_file.h"
#include "ffdata/writer.h"
#include "support/temp_dir.h"

namespace somvara::test {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& file)
{
    // Binary mode keeps CR LF as written on Windows too. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A folder of its own under the system's temporary folder, removed afterwards.
class TemporaryFolder : public testing::Test {
protected:
    // names of the files the folder holds
    std::vector<std::string> Files(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(Utf8Path(entry.path().filename()));
        // A directory is listed in no set order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static void ExpectWriteError(const std::function<void()>& action, const fs::path& place, int errorNumber)
    {
        // Only WriteError is caught here; an exception of another type passes through and fails
        // the test.
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.place().file, place.string());
            EXPECT_EQ(e.reason(), WriteFailureReason(errorNumber)) << "expected: " << std::strerror(errorNumber);
        }
    }

    // keeps an earlier file as ankstesnės/kept.ffdata, telling `kept` once it is kept
    EarlierFileKeeping Keeping(std::function<void(const fs::path&)> kept = {}) const
    {
        return KeepingIn(folder_ / PathFromUtf8("ankstesnės"), std::move(kept));
    }
    static EarlierFileKeeping KeepingIn(const fs::path& folder, std::function<void(const fs::path&)> kept)
    {
        EarlierFileKeeping keeping;
        keeping.folder = folder;
        keeping.stem = [](const fs::path&) { return fs::path("kept"); };
        keeping.extension = ".ffdata";
        keeping.kept = std::move(kept);
        return keeping;
    }

    // Declared before folder_, which is initialised from it. In the other order folder_ would read
    // temp_ before it is constructed.
    TempDir temp_;
    const fs::path folder_ = temp_.path();
};

// A folder and the lists of a one-row declaration to write into it.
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

}  // namespace somvara::test
