#include "declaration/packed_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace somvara {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

std::size_t LengthBytes(std::size_t length)
{
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

// the bytes Encode writes
std::size_t EncodedSize(const PackedRows::Texts& texts)
{
    std::size_t size = 0;
    for (std::string_view text : texts)
        size += LengthBytes(text.size()) + text.size();
    return size;
}

// the lengths as base-128 numbers, low bits first, then the texts, EncodedSize bytes at `out`
void Encode(const PackedRows::Texts& texts, char* out)
{
    for (std::string_view text : texts) {
        std::size_t length = text.size();
        do {
            char byte = static_cast<char>(length & 0x7F);
            length >>= 7;
            *out++ = static_cast<char>(byte | (length != 0 ? 0x80 : 0));
        } while (length != 0);
    }
    for (std::string_view text : texts) {
        if (!text.empty())
            std::memcpy(out, text.data(), text.size());
        out += text.size();
    }
}

// the texts of a packed row, and the bytes it takes
std::size_t Decode(const char* at, PackedRows::Texts& texts)
{
    std::array<std::size_t, kSlotCount> lengths{};
    const char* p = at;
    // texts shorter than 128 bytes, as nearly all are, have a length of one byte
    static_assert(kSlotCount > 8 && kSlotCount <= 16);
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, p, sizeof low);
    std::memcpy(&high, p + kSlotCount - sizeof high, sizeof high);
    if (((low | high) & 0x8080808080808080ULL) == 0) {
        for (std::size_t i = 0; i < kSlotCount; ++i)
            lengths[i] = static_cast<unsigned char>(p[i]);
        p += kSlotCount;
    } else {
        for (std::size_t& length : lengths) {
            int shift = 0;
            unsigned char byte = 0;
            do {
                byte = static_cast<unsigned char>(*p++);
                length |= static_cast<std::size_t>(byte & 0x7F) << shift;
                shift += 7;
            } while (byte & 0x80);
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = std::string_view(p, lengths[i]);
        p += lengths[i];
    }
    return static_cast<std::size_t>(p - at);
}

}  // namespace

PackedRows::PackedRows(const PackedRows& other)
{
    for (std::size_t row = 0; row < other.size(); ++row)
        Add(other.Get(row));
}

PackedRows& PackedRows::operator=(const PackedRows& other)
{
    if (this != &other) {
        PackedRows copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void PackedRows::clear()
{
    rows_.clear();
    blocks_.clear();
    free_ = nullptr;
    freeBytes_ = 0;
}

char* PackedRows::Reserve(std::size_t bytes)
{
    if (bytes > freeBytes_) {
        // a row larger than a block gets a block of its own; the open block stays open
        const std::size_t size = std::max(bytes, kBlockBytes);
        // the block is written before it is read, so it is not zeroed first
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        char* block = blocks_.back().get();
        if (size > kBlockBytes)
            return block;
        free_ = block;
        freeBytes_ = size;
    }
    char* at = free_;
    free_ += bytes;
    freeBytes_ -= bytes;
    return at;
}

void PackedRows::Add(const Texts& texts)
{
    // new space never overlaps a row's texts, so the row is packed straight into it
    char* at = Reserve(EncodedSize(texts));
    Encode(texts, at);
    rows_.push_back(at);
}

PackedRows::Texts PackedRows::Get(std::size_t row) const
{
    Texts texts;
    Decode(rows_[row], texts);
    return texts;
}

void PackedRows::Replace(std::size_t row, const Texts& texts)
{
    // `texts` may view the row itself, so it is packed before anything is overwritten
    encoded_.resize(EncodedSize(texts));
    Encode(texts, encoded_.data());
    Texts old;
    const std::size_t oldBytes = Decode(rows_[row], old);
    // a row that grew moves to the end; its old bytes stay unused
    char* at = encoded_.size() <= oldBytes ? rows_[row] : Reserve(encoded_.size());
    std::memcpy(at, encoded_.data(), encoded_.size());
    rows_[row] = at;
}

}  // namespace somvara
