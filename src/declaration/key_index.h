#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace somvara {

// Open hash table from a key's hash to the first row that holds the key. It keeps
// 8 bytes a slot and at most 3 keys in 4 slots, so a long list of rows stays small.
class KeyIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The first row whose key `isKey` accepts among the rows of this hash, or kNone.
    template <class IsKey>
    std::uint32_t Find(std::uint64_t hash, IsKey isKey) const
    {
        if (slots_.empty())
            return kNone;
        const std::uint32_t tag = Tag(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.row == kNone)
                return kNone;
            if (slot.tag == tag && isKey(slot.row))
                return slot.row;
        }
    }
    // Records `row` for a key not yet recorded.
    void Insert(std::uint64_t hash, std::uint32_t row);
    void clear();

private:
    struct Slot {
        std::uint32_t row = kNone;
        std::uint32_t tag = 0;  // hash bits that place the slot and rule out most keys
    };

    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
    void Grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace somvara
