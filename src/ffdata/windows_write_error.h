#pragma once

#include <filesystem>

#include "declaration/write_error.h"

namespace somvara {

// The WriteError naming `path` of a failed Windows call, from its GetLastError() value.
WriteError WindowsWriteError(const std::filesystem::path& path, unsigned long error);

}  // namespace somvara
