#pragma once

#include <filesystem>

namespace somvara {

// Whether the file opens for reading: 0, or the errno value of why not. A folder gives
// EISDIR, and a file that another program holds open without sharing it EBUSY, on every system.
int ReadAccessError(const std::filesystem::path& file);

}  // namespace somvara
