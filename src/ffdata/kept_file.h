#pragma once

#include <filesystem>
#include <string>

#include "ffdata/atomic_file.h"

namespace somvara {

// Makes `earlier` reachable as `kept` too, already on disk when this returns: a hard link,
// or a copy flushed to disk where the file system has no links (its time and permission bits
// kept). False when `kept` exists already; KeepError naming the kept file's folder otherwise.
bool KeepUnder(const std::filesystem::path& earlier, const std::filesystem::path& kept);

// Moves a file to `to` unless something stands there: false then. WriteError names `to`.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// "2025-03-04 05-06-07": when `file` was last changed, in local time; empty when unknown.
std::string ModificationStamp(const std::filesystem::path& file);

// Keeps `earlier` in the keeping folder (made when missing) under its stem and extension,
// " (2)", " (3)", … added while a name or the keeping's own test says it is taken; returns the
// kept path. Throws KeepError.
std::filesystem::path KeepEarlierFile(const std::filesystem::path& earlier, const EarlierFileKeeping& keeping);

}  // namespace somvara
