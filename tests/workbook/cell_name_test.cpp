/*
 * Checks that rows and columns counted from 1 become names whose column letters have no zero
 * digit: 26 is Z, 27 is AA, 702 is ZZ and 703 is AAA.
 */
#include "workbook/cell_name.h"

#include <gtest/gtest.h>

namespace somvara {
namespace {

TEST(CellName, ColumnsCarryOverAtEveryTwentySixthLetter)
{
    const struct {
        int row;
        int column;
        const char* name;
    } cases[] = {
        {1, 1, "A1"},   {6, 26, "Z6"},     {57, 27, "AA57"},   {3, 52, "AZ3"},
        {3, 53, "BA3"}, {10, 702, "ZZ10"}, {10, 703, "AAA10"}, {1048576, 16384, "XFD1048576"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellName(c.row, c.column), c.name) << c.column;
        EXPECT_EQ(ColumnName(c.column) + std::to_string(c.row), c.name);
    }
}

}  // namespace
}  // namespace somvara
