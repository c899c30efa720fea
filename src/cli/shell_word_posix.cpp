#include "cli/shell_word.h"

namespace somvara {

std::string ShellWord(const std::string& text)
{
    if (!text.empty() && text.find_first_of(" \t\n'\"$`\\!*?[]{}()<>|&;#~=%") == std::string::npos)
        return text;
    // in single quotes nothing is special but the quote itself, which is closed, escaped and reopened
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace somvara
