#include <windows.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "desktop/single_instance.h"
#include "ui/wide_text.h"

namespace somvara::desktop {

namespace {

struct Search {
    std::wstring property;
    HWND found = nullptr;
};

BOOL CALLBACK TakeMarkedWindow(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<Search*>(lParam);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (lstrcmpW(className, kMainWindowClass) == 0 && GetPropW(window, search.property.c_str()) != nullptr) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::string InstanceName(const std::filesystem::path& workFolder)
{
    std::filesystem::path full = FullFolderName(workFolder);
    // Windows names a folder in any case
    std::wstring name = full.make_preferred().wstring();
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    return "somvara-" + FolderHash(ui::Utf8(name));
}

SingleInstance::SingleInstance(const std::filesystem::path& workFolder) : name_(InstanceName(workFolder))
{
    // the user's session's own: another user's window is not this one's to bring forward
    const std::wstring mutexName = L"Local\\" + ui::Wide(name_);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // without a mutex nothing can be told apart: this start runs as it would alone
    if (mutex == nullptr)
        return;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        first_ = false;
        CloseHandle(mutex);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

SingleInstance::~SingleInstance()
{
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool SingleInstance::BringRunningForward(std::chrono::milliseconds patience) const
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Search search{ui::Wide(name_)};
    // the running window may still be on its way to the screen
    for (;;) {
        EnumWindows(&TakeMarkedWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // a start from the desktop may hand the foreground on; the window then takes it itself
    DWORD process = 0;
    GetWindowThreadProcessId(search.found, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    const UINT message = RegisterWindowMessageW(kComeForwardMessage);
    return SendMessageTimeoutW(search.found, message, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(patience.count()),
                               &answer) != 0 &&
           static_cast<std::intptr_t>(answer) == kCameForward;
}

}  // namespace somvara::desktop
