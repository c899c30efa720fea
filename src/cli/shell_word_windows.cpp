#include "cli/shell_word.h"

namespace somvara {

std::string ShellWord(const std::string& text)
{
    // a Windows file name holds no double quote: quoting the whole is enough
    if (!text.empty() && text.find_first_of(" \t&|<>^()%!,;=") == std::string::npos)
        return text;
    return '"' + text + '"';
}

}  // namespace somvara
