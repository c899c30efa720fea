#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/workbook.h"

namespace somvara {

// The most characters a spreadsheet cell holds, counted in UTF-16 units as the
// application counts them.
constexpr std::size_t kLongestCellText = 32767;

// The length of UTF-8 text in UTF-16 units; a byte that starts no sequence counts one.
std::size_t Utf16Length(std::string_view text);

// Serves `workbook` with every cell text checked: a text longer than any cell holds is
// damage, a ReadError naming the file, sheet and cell, whichever reader made it.
std::unique_ptr<Workbook> BoundCellTexts(std::unique_ptr<Workbook> workbook, std::string file);

// How much output a reading of a file of `fileBytes` may make: `times` the file plus `extra`.
struct OutputBound {
    std::uint64_t times = 0;
    std::uint64_t extra = 0;

    std::uint64_t BytesFor(std::uint64_t fileBytes) const;
    // "64 times the file plus 64 MiB, 80 MiB"
    std::string Describe(std::uint64_t fileBytes) const;
};

// The bound of the cell listing and of a declaration, by the workbook's size.
constexpr OutputBound kCellListingBound{64, std::uint64_t{64} << 20};
constexpr OutputBound kDeclarationBound{64, std::uint64_t{256} << 20};

// The bytes a declaration made from one workbook may take, shared by the threads reading its
// sheets: each row added spends its share, and the rows are refused once they would make
// more than the bound allows, long before such a declaration is written.
class DeclarationBudget {
public:
    DeclarationBudget(std::string file, std::uint64_t workbookBytes, OutputBound bound = kDeclarationBound);

    // Throws ReadError (TooLarge) at the sheet's cell when `bytes` more would pass the bound.
    void Spend(std::uint64_t bytes, const std::string& sheet, const std::string& cell);
    // what the bound is, for a message: "64 times the file plus 256 MiB, 300 MiB"
    std::string Describe() const { return bound_.Describe(workbookBytes_); }
    // Rows dropped again, as when a sheet is read anew.
    void GiveBack(std::uint64_t bytes);

private:
    std::atomic<std::uint64_t> spent_{0};
    std::string file_;
    std::uint64_t workbookBytes_;
    OutputBound bound_;
};

}  // namespace somvara
