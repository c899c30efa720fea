#pragma once

// Resource numbers of the program's pictures, shared by the resource script and the code.
#define SOMVARA_ICON_PROGRAM 1
#define SOMVARA_ICON_ADD 101
#define SOMVARA_ICON_EDIT 102
#define SOMVARA_ICON_OPEN 103
#define SOMVARA_ICON_CLEAR 104
#define SOMVARA_ICON_DECLARATION 105
#define SOMVARA_ICON_SUPPLEMENT 106
#define SOMVARA_ICON_CLOSE 107
#define SOMVARA_ICON_OK 108
