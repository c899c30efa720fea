#pragma once

#include <string>

namespace somvara {

// A word (UTF-8) as the system's shell takes it back when pasted into a command: quoted when
// it holds a blank or a character the shell would read otherwise, as it is otherwise.
std::string ShellWord(const std::string& text);

}  // namespace somvara
