#pragma once

#include "workbook/crypto/primitives.h"

namespace somvara::crypto {

// The password the spreadsheet application encrypts with when only the workbook
// structure or its sheets are protected; it opens such files without asking, and
// so do we. As UTF-16LE, the form every key derivation takes.
ByteView DefaultPassword();

}  // namespace somvara::crypto
