#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace somvara {

// The program's arguments as UTF-8 text, the program name left out.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error, taking UTF-8 text; a console shows it in the right letters.
std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

// Whether standard error is a console a person watches, where progress lines belong.
bool ErrorsShownOnConsole();

}  // namespace somvara
