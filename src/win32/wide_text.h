#pragma once

#include "desktop/wide_text.h"

namespace somvara::win32 {

using desktop::Utf8;
using desktop::Wide;

}  // namespace somvara::win32
