#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace somvara {

enum CliExit {
    kExitWritten = 0,
    kExitNoRows = 1,
    kExitUsage = 2,
    kExitFileError = 3,
    kExitWarnings = 4,
};

// Runs somvara-cli with its arguments (the program name left out) and returns the exit code.
// With `showProgress` the line counts are shown on `err`, as on a terminal.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress = false);

}  // namespace somvara
