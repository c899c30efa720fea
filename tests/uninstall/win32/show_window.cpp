// uninstall-show-window: shows one of the uninstaller's windows, as it looks at one moment of
// a removal, until the program is ended; for pictures of the windows.
//   uninstall-show-window welcome|progress|end
// Nothing is removed: the windows run over a fake system.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "fake_system.h"
#include "uninstall/win32/application.h"
#include "uninstall/win32/frm_1.h"
#include "uninstall/win32/frm_end.h"
#include "uninstall/win32/frm_uninstall.h"

int wmain(int argc, wchar_t** argv)
{
    using namespace somvara::uninstall;
    const std::wstring which = argc > 1 ? argv[1] : L"";
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    testing::FakeSystem system;
    Removal removal(system, WindowsNames());
    Application application(removal);
    Tfrm_1 frm_1(application);
    frm_1.Create();
    Tfrm_uninstall frm_uninstall(application);
    frm_uninstall.Create();
    Tfrm_end frm_end(application);
    frm_end.Create();
    if (which == L"welcome") {
        frm_1.Show();
    } else if (which == L"progress") {
        // halfway: the install folder's files are being deleted
        RemovalView& view = frm_uninstall;
        view.SetProgressMax(100);
        view.AdvanceProgress(50);
        view.SetStatus("Pagrindinių failų šalinimas");
        frm_uninstall.Show();
    } else if (which == L"end") {
        frm_end.Show();
    } else {
        return 2;
    }
    return application.Run();
}
