/*
 * Wires the uninstaller together and hands control to Application::Run, whose result becomes the
 * exit code. The windows are declared after the application, so they are destroyed before it and
 * can still unregister themselves.
 */
#include <windows.h>

#include <commctrl.h>

#include "uninstall/platform_names.h"
#include "uninstall/removal.h"
#include "uninstall/win32/application.h"
#include "uninstall/win32/frm_1.h"
#include "uninstall/win32/frm_end.h"
#include "uninstall/win32/frm_uninstall.h"
#include "uninstall/windows_system.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace somvara::uninstall;
    // The progress bar's class must be registered before frm_uninstall.Create makes that control.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    WindowsSystem system;
    Removal removal(system, WindowsNames());
    Application application(removal);
    // all three at the start, the welcome window first: it sets the title the others show
    Tfrm_1 frm_1(application);
    frm_1.Create();
    Tfrm_uninstall frm_uninstall(application);
    frm_uninstall.Create();
    Tfrm_end frm_end(application);
    frm_end.Create();
    frm_1.Show();
    return application.Run();
}
