#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

namespace somvara {

// Writes through `write` into a temporary file beside `target`, flushes it to disk
// and renames it over `target`: the file appears whole or not at all. On any failure
// the temporary is removed and Error names `target` and the system's reason.
void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write);

// Creates one folder level when it is missing; Error names the folder otherwise.
void CreateFolder(const std::filesystem::path& folder);

}  // namespace somvara
