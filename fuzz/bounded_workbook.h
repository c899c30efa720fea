// The fuzzed workbook read as the program reads it: every cell text checked against the
// most a cell holds, and the texts given out counted against the cell listing's bound for
// an input of that size. A reading past the bound ends the input, so that only real
// slowness, never a legitimately long listing, runs into the fuzzer's timeout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/bounded_texts.h"
#include "workbook/workbook.h"

namespace somvara::fuzzing {

// Thrown once the texts read pass the bound; no somvara::Error, so no reading loop takes it.
struct OutputBoundReached {};

class BoundedWorkbook : public Workbook {
public:
    BoundedWorkbook(std::unique_ptr<Workbook> workbook, std::size_t inputBytes)
        : workbook_(BoundCellTexts(std::move(workbook), "fuzz")), left_(kCellListingBound.BytesFor(inputBytes))
    {
    }

    std::vector<std::string> SheetNames() const override { return workbook_->SheetNames(); }
    void SelectSheet(std::string_view name) override { workbook_->SelectSheet(name); }

    std::string CellText(int row, int column) override
    {
        std::string text = workbook_->CellText(row, column);
        if (text.size() > left_)
            throw OutputBoundReached{};
        left_ -= text.size();
        return text;
    }

    int NextStoredRow(int row) override { return workbook_->NextStoredRow(row); }
    std::vector<int> StoredColumns(int row) override { return workbook_->StoredColumns(row); }

private:
    std::unique_ptr<Workbook> workbook_;
    std::uint64_t left_;
};

inline std::unique_ptr<Workbook> Bounded(std::unique_ptr<Workbook> workbook, std::size_t inputBytes)
{
    return std::make_unique<BoundedWorkbook>(std::move(workbook), inputBytes);
}

}  // namespace somvara::fuzzing
