#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

#include "ui/message.h"

namespace somvara::win32 {

// The system's open-file dialog; the full path of the chosen file, none when cancelled.
std::optional<std::filesystem::path> AskOpenFile(HWND owner, const ui::FileQuestion& question);

// "XLS, XLSX, ODS (*.xls *.xlsx *.ods)" as the dialog's filter: the name, a NUL, the
// patterns joined by ";", two NULs.
std::wstring DialogFilter(const std::string& filter);

}  // namespace somvara::win32
