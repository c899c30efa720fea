#include "desktop/work_folder.h"

#include <random>
#include <string>
#include <system_error>

namespace somvara::desktop {

namespace {

// A copy under a name of its own first, so a start broken off midway leaves no cut template
// that would then be kept as the user's.
void CopyIfMissing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    // a name that cannot even be looked at counts as taken
    if (std::filesystem::symlink_status(to, error).type() != std::filesystem::file_type::not_found)
        return;
    std::random_device random;
    std::filesystem::path part = to;
    part.replace_filename(".somvara-kopija-" + std::to_string(random()));
    if (std::filesystem::copy_file(from, part, error) &&
        std::filesystem::symlink_status(to, error).type() == std::filesystem::file_type::not_found)
        std::filesystem::rename(part, to, error);
    std::filesystem::remove(part, error);
}

void CopyMissingTemplates(const std::filesystem::path& shipped, const std::filesystem::path& own)
{
    std::error_code error;
    if (!std::filesystem::is_directory(shipped, error))
        return;
    std::filesystem::recursive_directory_iterator entry(shipped, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const std::filesystem::path target = own / entry->path().lexically_relative(shipped);
        std::error_code kind;
        if (!entry->is_regular_file(kind))
            continue;
        // a folder that cannot be made fails the copy, which then leaves nothing
        std::filesystem::create_directories(target.parent_path(), kind);
        CopyIfMissing(entry->path(), target);
    }
}

}  // namespace

std::filesystem::path WorkFolder(const std::filesystem::path& programFolder,
                                 const std::optional<std::filesystem::path>& dataFolder,
                                 bool (*canWrite)(const std::filesystem::path&))
{
    if (!dataFolder || canWrite(programFolder))
        return programFolder;
    std::error_code error;
    std::filesystem::create_directories(*dataFolder, error);
    if (!canWrite(*dataFolder))
        return programFolder;
    CopyMissingTemplates(programFolder / "sablonas", *dataFolder / "sablonas");
    return *dataFolder;
}

}  // namespace somvara::desktop
