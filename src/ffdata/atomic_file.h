#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

namespace somvara {

// How the new file is held until it replaces the target. Unnamed files vanish with
// the process that made them; file systems without them get a named temporary.
enum class TemporaryKind { Unnamed, Named };

// Writes through `write` into a new file in the target's folder, flushes it to disk and
// renames it over `target`: the file appears whole or not at all, and nothing is left
// behind on failure. A symbolic link stays and the file it names is replaced; the
// replaced file's permission bits are kept. A target without write permission is refused,
// and on Windows also one that another program holds open.
// Throws WriteError naming `target` with the reason; errors of `write` pass through.
void WriteFileAtomically(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write,
                         TemporaryKind kind = TemporaryKind::Unnamed);

// Creates one folder level when it is missing; WriteError names the folder otherwise.
void CreateFolder(const std::filesystem::path& folder);

}  // namespace somvara
