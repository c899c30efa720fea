#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace somvara {

// Paths travel through the program as UTF-8 text. A path made from a plain string
// would read it in the system's narrow code page, which on Windows loses Lithuanian
// letters; these two convert explicitly.
inline std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace somvara
