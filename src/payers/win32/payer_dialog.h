#pragma once

#include <windows.h>

#include <optional>

#include "desktop/front_end.h"

namespace somvara::win32 {

// Pictures of the dialog's buttons, owned by the caller.
struct PayerDialogPictures {
    HICON ok = nullptr;
    HICON cancel = nullptr;
};

// The payer dialog "Asmuo" (frm_naujas_xml), modal over `owner`, with `shown` filled in;
// the entry the user confirmed, none when cancelled.
std::optional<desktop::PayerEntry> AskPayer(HWND owner, const desktop::PayerEntry& shown,
                                            const PayerDialogPictures& pictures);

}  // namespace somvara::win32
