#pragma once

#include <gtest/gtest.h>

#include "workbook/workbook.h"

namespace somvara::testing {

// Every cell of rows and columns 1 to the given counts, sheet by sheet, reads the
// same in both workbooks, and both list the same sheets.
inline void ExpectSameCells(Workbook& expected, Workbook& actual, int rows, int columns)
{
    ASSERT_EQ(actual.SheetNames(), expected.SheetNames());
    for (const std::string& sheet : expected.SheetNames()) {
        expected.SelectSheet(sheet);
        actual.SelectSheet(sheet);
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column)
                ASSERT_EQ(actual.CellText(row, column), expected.CellText(row, column))
                    << sheet << " " << row << ":" << column;
    }
}

}  // namespace somvara::testing
