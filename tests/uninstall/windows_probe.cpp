// Stands in for the programs the Windows system deals with:
//   windows_probe hold         runs until it is ended
//   windows_probe self-delete  asks for its own deletion as the uninstaller
//                              does at its end, then lives on for six seconds
#include <windows.h>

#include <cstring>

#include "uninstall/platform_names.h"
#include "uninstall/removal.h"
#include "uninstall/windows_system.h"

int main(int argc, char** argv)
{
    using namespace somvara::uninstall;
    if (argc < 2)
        return 2;
    if (std::strcmp(argv[1], "hold") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    if (std::strcmp(argv[1], "self-delete") != 0)
        return 2;
    WindowsSystem system;
    Removal removal(system, WindowsNames());
    removal.SelfDelete();
    // longer than the interpreter's pause before its second try: it must wait
    // for this process rather than trust priorities
    Sleep(6000);
    return 0;
}
