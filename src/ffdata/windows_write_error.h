#pragma once

#include <filesystem>

#include "declaration/write_error.h"

namespace somvara {

// Throws what a failed Windows call on `path` means, from its GetLastError() value: FileInUseError
// when another program holds the file, WriteError naming `path` otherwise.
[[noreturn]] void ThrowWindowsWriteError(const std::filesystem::path& path, unsigned long error);

}  // namespace somvara
