/*
 * Starts the Windows program: works out the work folder, lets one window run per folder, and pumps
 * messages until that window is gone. The folder is determined once and given to both the instance
 * check and the window. The instance object lives until wWinMain returns, so it spans the whole
 * message loop.
 */
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <string>

#include "app/win32/main_window.h"
#include "desktop/single_instance.h"
#include "win32/message_box.h"
#include "desktop/work_folder.h"

namespace {

// The folder of the running program: its files and folders sit beside it.
std::filesystem::path ProgramFolder()
{
    // A full buffer means the path was cut off, as the returned length then equals the buffer's
    // size. The buffer doubles, from 260 to 520 characters and on, until the length is smaller.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    const INITCOMMONCONTROLSEX controls = {
        sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    const std::filesystem::path workFolder =
        somvara::desktop::WorkFolder(ProgramFolder(), somvara::desktop::UserDataFolder());
    // a second window on the same payer list would lose what the other one writes
    const somvara::desktop::SingleInstance instance(workFolder);
    if (!instance.First()) {
        // Exit code 0 says the running window came forward, 1 that it gave no answer and the user
        // was told.
        if (instance.BringRunningForward())
            return 0;
        somvara::win32::ShowMessage(
            nullptr, {somvara::ui::MessageKind::Warning, somvara::desktop::RunningWindowSilentText(), {}, {}, {}});
        return 1;
    }

    somvara::win32::Tfrm_export_xml window(workFolder);
    window.Create();
    window.Show(showCommand);

    MSG message;
    BOOL got;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, which would pass as true in a plain
    // test. Quitting returns the code posted with it, an error returns 1.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1)
        somvara::win32::DispatchWithFormKeys(message);
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}
