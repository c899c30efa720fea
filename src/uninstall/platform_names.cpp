/*
 * Supplies the fixed names for each platform. WindowsNames starts from the POSIX set and replaces
 * what differs, so a name changed in PosixNames reaches Windows too unless it is overwritten
 * there.
 */
#include "uninstall/platform_names.h"

namespace somvara::uninstall {

PlatformNames PosixNames()
{
    PlatformNames n;
    n.separator = "/";
    // the store keeps the key paths the product is known by everywhere
    n.shellFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    n.uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // ProductKey joins this to uninstallKey with a backslash on both platforms, whatever the
    // separator is.
    n.productSubkey = "Somvara";
    n.installLocationValue = "InstallLocation";
    n.executable = "Somvara";
    n.imageName = "Somvara";
    n.desktopShortcut = "Somvara.desktop";
    n.makerMenuFolder = "Orvenda";
    n.productMenuFolder = "Somvara";
    n.programShortcut = "Somvara.desktop";
    n.uninstallShortcut = "Uninstall.desktop";
    n.uninstaller = "uninstall";
    return n;
}

PlatformNames WindowsNames()
{
    // The key paths, the value name and the menu folders stay as copied.
    PlatformNames n = PosixNames();
    n.separator = "\\";
    n.executable = "Somvara.exe";
    n.imageName = "Somvara.exe";
    n.desktopShortcut = "Somvara.lnk";
    n.programShortcut = "Somvara.lnk";
    n.uninstallShortcut = "Uninstall.lnk";
    n.uninstaller = "uninstall.exe";
    return n;
}

}  // namespace somvara::uninstall
