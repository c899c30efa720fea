#pragma once

// Resource numbers of the uninstaller's pictures, shared by the resource script and the code.
#define UNINSTALL_ICON_PROGRAM 1
#define UNINSTALL_ICON_NEXT 101
#define UNINSTALL_ICON_CANCEL 102
#define UNINSTALL_PICTURE_SIDE 201
#define UNINSTALL_PICTURE_WAIT 202
