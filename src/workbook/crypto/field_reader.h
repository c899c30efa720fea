#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "workbook/crypto/crypto_error.h"

namespace somvara::crypto {

// Reads little-endian fields of an encryption header in order; a field past the
// end of the header is damage, named by `what`.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (count > bytes_.size() - at_)
            throw CryptoError(CryptoFault::Damaged, what_ + " is too short");
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }

    std::uint16_t U16()
    {
        const auto b = Take(2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }

    std::uint32_t U32()
    {
        const auto b = Take(4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

    std::uint64_t U64()
    {
        const std::uint64_t low = U32();
        return low | static_cast<std::uint64_t>(U32()) << 32;
    }

    std::span<const std::uint8_t> Rest() { return Take(bytes_.size() - at_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::string what_;
    std::size_t at_ = 0;
};

}  // namespace somvara::crypto
