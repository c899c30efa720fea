#include "workbook/crypto/default_password.h"

#include <array>
#include <string_view>

namespace somvara::crypto {
namespace {

constexpr std::string_view kDefaultPassword = "VelvetSweatshop";

constexpr auto Utf16(std::string_view ascii)
{
    std::array<std::uint8_t, kDefaultPassword.size() * 2> bytes{};
    for (std::size_t i = 0; i < ascii.size(); ++i)
        bytes[2 * i] = static_cast<std::uint8_t>(ascii[i]);
    return bytes;
}

constexpr auto kUtf16 = Utf16(kDefaultPassword);

}  // namespace

ByteView DefaultPassword() { return kUtf16; }

}  // namespace somvara::crypto
