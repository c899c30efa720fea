#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace somvara::cfb {

// Callers keep `at` inside `bytes`: every structure read with these has a fixed size.
inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline std::uint64_t ReadU64(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return ReadU32(bytes, at) | static_cast<std::uint64_t>(ReadU32(bytes, at + 4)) << 32;
}

}  // namespace somvara::cfb
