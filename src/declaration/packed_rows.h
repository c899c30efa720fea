#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/slot.h"

namespace somvara {

// Rows of slot texts packed one after another into large blocks: a row costs its
// texts, one length byte a text and one pointer, so that a long list of short rows
// stays small. Blocks are never moved, so growing the list copies nothing.
class PackedRows {
public:
    using Texts = std::array<std::string_view, kSlotCount>;

    PackedRows() = default;
    PackedRows(const PackedRows& other);  // packs the rows anew, leaving out unused bytes
    PackedRows& operator=(const PackedRows& other);
    PackedRows(PackedRows&&) noexcept = default;
    PackedRows& operator=(PackedRows&&) noexcept = default;

    std::size_t size() const { return rows_.size(); }
    void clear();

    void Add(const Texts& texts);
    Texts Get(std::size_t row) const;  // views into the block, valid until the row changes
    void Replace(std::size_t row, const Texts& texts);

private:
    char* Reserve(std::size_t bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // free space at the end of the newest block
    std::size_t freeBytes_ = 0;
    std::deque<char*> rows_;
    std::string encoded_;  // scratch for the row being packed
};

}  // namespace somvara
