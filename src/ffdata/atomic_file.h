#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "declaration/write_error.h"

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

// Where the file a write replaces is kept when its bytes differ from the new ones.
struct EarlierFileKeeping {
    // made (one level) only when a file is kept there
    std::filesystem::path folder;
    // the kept file's name without its extension, made from the earlier file itself
    std::function<std::filesystem::path(const std::filesystem::path& earlier)> stem;
    std::filesystem::path extension;
    // told once the earlier file is kept and before it is replaced
    std::function<void(const std::filesystem::path& kept)> kept;
    // a name this tells taken is passed over as one that exists: a file that goes with the kept one
    std::function<bool(const std::filesystem::path& kept)> taken;
};

// The earlier file could not be kept, so nothing was replaced: place().file is the folder.
class KeepError : public WriteError {
public:
    using WriteError::WriteError;
};

// WriteFileAtomically, but an earlier file at `target` whose bytes differ from the new ones
// is first made to stay in the keeping folder, so that at every instant its bytes are on disk
// under one of the two names. Returns where it was kept; none when there was no earlier file
// or it held the same bytes. Throws KeepError when it cannot be kept, before anything is replaced.
std::optional<std::filesystem::path> WriteFileKeepingEarlier(const std::filesystem::path& target,
                                                             const std::function<void(std::ostream&)>& write,
                                                             const EarlierFileKeeping& keeping);

// Creates one folder level when it is missing; WriteError names the folder otherwise.
void CreateFolder(const std::filesystem::path& folder);

}  // namespace somvara
