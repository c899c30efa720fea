#pragma once

#include <windows.h>

#include "ui/message.h"

namespace somvara::win32 {

// Shows the message modally over `owner`: the system's message box, or, for a message with
// a list of details or a second button, a box of our own that shows the list scrollable.
// True when the user chose the message's action button.
bool ShowMessage(HWND owner, const ui::Message& message);

// The box's caption for the kind of message.
const char* MessageTitle(ui::MessageKind kind);

}  // namespace somvara::win32
