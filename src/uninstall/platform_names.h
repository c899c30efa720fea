#pragma once

#include <string>

namespace somvara::uninstall {

// The fixed names of one platform. Paths are joined with `separator`.
struct PlatformNames {
    std::string separator;
    std::string shellFoldersKey;
    std::string uninstallKey;
    std::string productSubkey;
    std::string installLocationValue;
    std::string executable;  // the main program's file in the install folder
    std::string imageName;   // the main program's process as the process walk names it
    std::string desktopShortcut;
    std::string makerMenuFolder;
    std::string productMenuFolder;
    std::string programShortcut;
    std::string uninstallShortcut;
    std::string uninstaller;

    std::string ProductKey() const { return uninstallKey + "\\" + productSubkey; }
};

// Linux and other systems with freedesktop menus and /proc
PlatformNames PosixNames();
// Windows: Explorer shortcuts and the names of the Windows programs
PlatformNames WindowsNames();

}  // namespace somvara::uninstall
