#pragma once

#include <filesystem>
#include <string>

namespace somvara::desktop {

// Whether a new file can be made in `folder`: tried with a file of its own, removed again.
bool CanWriteIn(const std::filesystem::path& folder);

// What the window says once at start when its folder cannot be written.
std::string ReadOnlyFolderWarning(const std::filesystem::path& folder);

}  // namespace somvara::desktop
