#pragma once

#include "ui/wide_text.h"

namespace somvara::win32 {

using ui::Utf8;
using ui::Wide;

}  // namespace somvara::win32
