/*
 * Opens the file, takes the error, and closes it again at once.
 */
#include "declaration/read_access.h"

#include "declaration/read_only_file.h"

namespace somvara {

int ReadAccessError(const std::filesystem::path& file) { return ReadOnlyFile(file).error(); }

}  // namespace somvara
