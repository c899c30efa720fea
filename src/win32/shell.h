#pragma once

#include <windows.h>

#include <string>

namespace somvara::win32 {

// The shell's "open" of a file, folder or web address; true when a program took it.
bool OpenInShell(HWND owner, const std::wstring& target);

}  // namespace somvara::win32
