/*
 * Converts between cell names and row and column numbers, both counted from 1, with columns as
 * base 26 without a zero digit.
 */
#include "support/cell_names.h"

#include <stdexcept>

namespace somvara::test {

std::string ColumnLetters(int column)
{
    std::string letters;
    // Subtracting 1 first lets Z stand for 26: 28 gives B, then 27 / 26 = 1 gives A, so "AB".
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

std::string CellName(int row, int column) { return ColumnLetters(column) + std::to_string(row); }

std::pair<int, int> ParseCellName(std::string_view name)
{
    int column = 0;
    std::size_t at = 0;
    for (; at < name.size() && name[at] >= 'A' && name[at] <= 'Z'; ++at)
        column = column * 26 + (name[at] - 'A' + 1);
    int row = 0;
    const std::size_t digits = at;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at)
        row = row * 10 + (name[at] - '0');
    // Rejects missing letters or digits, trailing characters and row 0.
    if (column == 0 || at == digits || at != name.size() || row == 0)
        throw std::invalid_argument("not a cell name: " + std::string(name));
    return {row, column};
}

}  // namespace somvara::test
