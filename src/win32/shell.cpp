#include "win32/shell.h"

#include <shellapi.h>

namespace somvara::win32 {

bool OpenInShell(HWND owner, const std::wstring& target)
{
    const HINSTANCE result = ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // the shell's old convention: a value above 32 is success
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace somvara::win32
