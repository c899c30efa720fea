/*
 * Finds the folder for the user's own data: under XDG_DATA_HOME, else under .local/share in the
 * home folder, else none. It only builds the path and creates nothing.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "desktop/work_folder.h"

namespace somvara::desktop {

namespace {

// a variable that holds no absolute path counts as unset
std::optional<std::filesystem::path> AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeFolder()
{
    if (auto home = AbsoluteVariable("HOME"))
        return home;
    // Without a usable HOME the password database is asked; its record is in static storage, so
    // the folder is copied into a path.
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(user->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> UserDataFolder()
{
    if (auto data = AbsoluteVariable("XDG_DATA_HOME"))
        return *data / "somvara";
    if (auto home = HomeFolder())
        return *home / ".local" / "share" / "somvara";
    return std::nullopt;
}

}  // namespace somvara::desktop
