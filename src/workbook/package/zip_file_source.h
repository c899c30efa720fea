#pragma once

#include <memory>

#include "declaration/read_only_file.h"

struct zip_source;
struct zip_error;

namespace somvara {

// A zip source over a file opened once, with a read position of its own: any number of
// archives, each on its own thread, read the same open file through sources of their own.
// Null, with `error` set, when it cannot be made.
zip_source* MakeZipFileSource(std::shared_ptr<const ReadOnlyFile> file, zip_error* error);

}  // namespace somvara
