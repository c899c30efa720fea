#pragma once

#include "workbook/crypto/crypto_error.h"
#include "workbook/read_error.h"

namespace somvara {

// The reader error a decryption fault is for the user.
ReadError AsReadError(const crypto::CryptoError& error, const ErrorPlace& place = {});

}  // namespace somvara
