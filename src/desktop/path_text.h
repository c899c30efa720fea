#pragma once

#include <filesystem>
#include <string>

namespace somvara::desktop {

// A path as UTF-8 text for messages and captions.
inline std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path from UTF-8 text.
inline std::filesystem::path PathOf(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace somvara::desktop
