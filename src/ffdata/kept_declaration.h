#pragma once

#include <filesystem>

#include "ffdata/atomic_file.h"

namespace somvara {

// The folder beside a declaration that keeps the ones it replaced.
inline constexpr const char* kKeptFolderName = "ankstesnės";

// "GPM312 123456789 2024 2025-03-04 05-06-07": `name` followed by the payer code and year of the
// earlier file's own header and the time it was last changed; a file that is no declaration
// gets the time alone.
std::filesystem::path KeptDeclarationStem(const std::filesystem::path& earlier, const std::filesystem::path& name);

// How writing a declaration to `target` keeps the different one it replaces: in ankstesnės
// beside it, named by KeptDeclarationStem after the target's own name.
EarlierFileKeeping DeclarationKeeping(const std::filesystem::path& target);

}  // namespace somvara
