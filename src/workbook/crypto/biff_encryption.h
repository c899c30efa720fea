#pragma once

#include <cstdint>
#include <span>

#include "workbook/crypto/rc4_keys.h"

namespace somvara::crypto {

// The cipher of a BIFF8 workbook stream from the body of its FILEPASS record, once
// the default password is found to open it. Throws CryptoError: PasswordProtected
// for XOR obfuscation or another password, Unsupported or Damaged otherwise.
Rc4StreamCipher BiffCipherFromFilePass(ByteView filePassBody);

// Decrypts in place the records from `from` (the record after FILEPASS) to the end of
// the stream. Record headers, the bodies of BOF, FILEPASS, INTERFACEHDR and the
// shared-workbook records, and the sheet offset of BOUNDSHEET are stored in the clear;
// the keystream still runs over them. A record cut off by the stream's end is
// decrypted as far as it goes and left for the record reader to report.
void DecryptBiffRecords(std::span<std::uint8_t> stream, std::uint64_t from, Rc4StreamCipher& cipher);

}  // namespace somvara::crypto
