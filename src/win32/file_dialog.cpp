/*
 * Asks the user for a file with the system's common dialog. The question's texts are widened, its
 * filter is rewritten into the NUL-separated form the dialog reads, and the chosen name comes back
 * as a path.
 */
#include "win32/file_dialog.h"

#include <commdlg.h>

#include <vector>

#include "win32/wide_text.h"

namespace somvara::win32 {

std::wstring DialogFilter(const std::string& filter)
{
    const std::size_t open = filter.rfind(" (");
    const bool hasPatterns = open != std::string::npos && filter.ends_with(')');
    const std::string name = hasPatterns ? filter.substr(0, open) : filter;
    // for "XLS (*.xls *.xlsx)" the bracket is found at 3, so 12 characters from 5 on are taken:
    // "*.xls *.xlsx"; without a closing bracket the whole text is the name and every file is shown
    std::string patterns = hasPatterns ? filter.substr(open + 2, filter.size() - open - 3) : "*.*";
    for (char& c : patterns)
        if (c == ' ')
            c = ';';
    std::wstring result = Wide(name);
    result += L'\0';
    result += Wide(patterns);
    result += L'\0';
    return result;  // the string's own terminator is the second NUL
}

std::optional<std::filesystem::path> AskOpenFile(HWND owner, const ui::FileQuestion& question)
{
    // the dialog structure holds only pointers, so these strings must live until the call returns
    const std::wstring filter = DialogFilter(question.filter);
    const std::wstring title = Wide(question.title);
    const std::wstring startFolder = question.startFolder.wstring();
    // room for the longest path Windows takes
    std::vector<wchar_t> chosen(32768, L'\0');

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    // the program's own files are found from its folder, never from the current one
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // false for a cancel and for a failure alike
    if (!GetOpenFileNameW(&dialog))
        return std::nullopt;
    return std::filesystem::path(chosen.data());
}

}  // namespace somvara::win32
