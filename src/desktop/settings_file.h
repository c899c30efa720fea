#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace somvara::desktop {

// An INI settings file as the system's profile functions treat it: sections and keys
// match without regard to case, and every write reaches the file at once.
// One implementation per platform.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    // None when the file, the section or the key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    // Replaces the key's value, adding the key or the section when missing; other
    // lines stay as they are. Throws WriteError when the file cannot be written.
    void Write(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path path_;
};

}  // namespace somvara::desktop
