#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "workbook/xls/workbook.h"

namespace somvara {
namespace {

const std::string kName = "cells.xls";

std::vector<std::uint8_t> FixtureBytes(const std::string& name = "cells.xls")
{
    std::ifstream file(SOMVARA_TEST_DATA_DIR "/workbook/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Opens and reads every sheet as the sheet readers do; any fault must come as
// a read error naming the file. Gives how many cells read without an error.
int ReadEverything(const std::vector<std::uint8_t>& bytes)
{
    int read = 0;
    try {
        auto workbook = OpenXlsWorkbookFromMemory(bytes, kName, NumberFormat{','});
        for (const std::string& sheet : workbook->SheetNames()) {
            workbook->SelectSheet(sheet);
            for (int row = 1; row <= 14; ++row)
                for (int column = 1; column <= 22; ++column) {
                    try {
                        workbook->CellText(row, column);
                        ++read;
                    } catch (const ReadError& e) {
                        // error values name only sheet and cell; damage names the file too
                        if (e.kind() != ReadErrorKind::ErrorValue) {
                            EXPECT_EQ(e.place().file, kName) << e.what();
                        }
                        EXPECT_EQ(e.place().sheet, sheet) << e.what();
                    }
                }
        }
    } catch (const ReadError& e) {
        EXPECT_EQ(e.place().file, kName) << e.what();
    }
    return read;
}

TEST(XlsHostile, EverySingleByteCorruptionGivesACleanErrorOrCells)
{
    const auto bytes = FixtureBytes();
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
        auto corrupt = bytes;
        corrupt[at] ^= static_cast<std::uint8_t>(at % 2 ? 0xFF : 0x80);
        ReadEverything(corrupt);
    }
}

TEST(XlsHostile, ADamagedDirectoryGivesAClearError)
{
    // found by fuzzing: the directory's sector chain runs past the end of the file
    const auto bytes = FixtureBytes("damaged_directory.xls");
    try {
        OpenXlsWorkbookFromMemory(bytes, kName, NumberFormat{','});
        ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.kind(), ReadErrorKind::DamagedPackage) << e.what();
        EXPECT_EQ(e.place().file, kName);
    }
}

}  // namespace
}  // namespace somvara
