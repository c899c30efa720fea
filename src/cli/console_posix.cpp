/*
 * Hands over argv and the standard streams unchanged; argv + 1 requires argc to be at least 1.
 */
#include <unistd.h>

#include <iostream>

#include "cli/console.h"

namespace somvara {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::ostream& ConsoleOut() { return std::cout; }

std::ostream& ConsoleErr() { return std::cerr; }

bool ErrorsShownOnConsole() { return isatty(STDERR_FILENO) == 1; }

}  // namespace somvara
