/*
 * Gives a folder one normalised full name and turns such a name into a fixed-length hash, and
 * words the message about a silent running window.
 */
#include "desktop/single_instance.h"

#include <cstdio>

namespace somvara::desktop {

std::string FolderHash(const std::string& fullName)
{
    // FNV-1a: short, and the same in every build, unlike std::hash
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : fullName) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed and
        // change the upper bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::filesystem::path FullFolderName(const std::filesystem::path& workFolder)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(workFolder, error);
    if (error)
        full = std::filesystem::absolute(workFolder, error);
    // Comes before the separator check because normalising can itself leave one: "a/b/.." becomes
    // "a/".
    full = full.lexically_normal();
    // "Somvara/" is "Somvara"
    if (!full.has_filename() && full.has_relative_path())
        full = full.parent_path();
    return full;
}

std::string RunningWindowSilentText()
{
    return "Somvara šiame aplanke jau veikia, bet jos langas neatsiliepia. Palaukite, kol ji baigs darbą, arba "
           "uždarykite ją ir paleiskite Somvara dar kartą.";
}

}  // namespace somvara::desktop
