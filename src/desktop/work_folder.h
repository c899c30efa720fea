#pragma once

#include <filesystem>
#include <optional>

#include "desktop/program_folder.h"

namespace somvara::desktop {

// The folder the window keeps the payer list, the settings, formos/ and sablonas/ in. A program
// folder the user can write is its own work folder. Installed for the whole system it is not:
// then `dataFolder` is, made when missing, and every file of the program's sablonas/ that it
// lacks is copied there, never over a file of the user's. When the data folder cannot be written
// either, or there is none, the program folder stays and the window says it cannot be written.
// `canWrite` tells whether a folder takes new files; tests stand in for it where even root may not.
std::filesystem::path WorkFolder(const std::filesystem::path& programFolder,
                                 const std::optional<std::filesystem::path>& dataFolder,
                                 bool (*canWrite)(const std::filesystem::path&) = CanWriteIn);

// Somvara's folder among the user's own data, or none where the program keeps its files beside
// itself whatever its folder.
std::optional<std::filesystem::path> UserDataFolder();

}  // namespace somvara::desktop
