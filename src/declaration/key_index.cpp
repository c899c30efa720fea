/*
 * Places rows by linear probing in a power-of-two table, so a mask wraps the index.
 */
#include "declaration/key_index.h"

namespace somvara {

void KeyIndex::Insert(std::uint64_t hash, std::uint32_t row)
{
    // With 64 slots the 49th key grows the table first (196 > 192); the empty slots left over end
    // every probe.
    if ((used_ + 1) * 4 > slots_.size() * 3)
        Grow();
    const std::uint32_t tag = Tag(hash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = tag & mask;
    while (slots_[i].row != kNone)
        i = (i + 1) & mask;
    slots_[i] = {row, tag};
    ++used_;
}

void KeyIndex::Grow()
{
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.row == kNone)
            continue;
        // The stored tag is enough to place the row again, without its full hash.
        std::size_t i = slot.tag & mask;
        while (slots_[i].row != kNone)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void KeyIndex::clear()
{
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

}  // namespace somvara
