/*
 * Gives an earlier file a second name in the keeping folder, trying numbered names until KeepUnder
 * accepts one.
 */
#include "ffdata/kept_file.h"

#include <cerrno>

#include "declaration/path_text.h"

namespace somvara {

namespace fs = std::filesystem;

fs::path KeepEarlierFile(const fs::path& earlier, const EarlierFileKeeping& keeping)
{
    try {
        CreateFolder(keeping.folder);
    } catch (const WriteError& error) {
        throw KeepError(error.place().file, error.reason());
    }
    const fs::path stem = keeping.stem(earlier);
    // many generations within one second of one modification time are unlikely but not impossible
    for (int clash = 1; clash <= 999; ++clash) {
        // Each try starts from the bare stem, so the numbers do not pile up.
        fs::path name = stem;
        if (clash > 1)
            name += PathFromUtf8(" (" + std::to_string(clash) + ")");
        // Appended, not set with replace_extension, which would cut a stem at its last dot.
        name += keeping.extension;
        fs::path kept = keeping.folder / name;
        if (keeping.taken && keeping.taken(kept))
            continue;
        if (KeepUnder(earlier, kept))
            return kept;
    }
    throw KeepError(Utf8Path(keeping.folder), EEXIST);
}

}  // namespace somvara
