#pragma once

#include <string>

#include "workbook/crypto/primitives.h"

namespace somvara::crypto {

// The zip package inside an encrypted .xlsx, decrypted with the default password:
// `encryptionInfo` and `encryptedPackage` are the two streams of its compound
// document. Standard (AES-ECB) and agile (AES-CBC) encryption are read. Throws
// CryptoError: PasswordProtected when another password is needed, Unsupported or
// Damaged otherwise.
std::string DecryptPackage(ByteView encryptionInfo, ByteView encryptedPackage);

}  // namespace somvara::crypto
