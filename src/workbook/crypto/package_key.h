#pragma once

#include <cstddef>

#include "workbook/crypto/field_reader.h"
#include "workbook/crypto/primitives.h"

namespace somvara::crypto {

// How the segments of an encrypted package are decrypted, once the default
// password has opened its key.
struct PackageKey {
    Bytes key;
    bool chained = false;  // agile: AES-CBC with an IV per segment; standard: AES-ECB
    HashKind hash = HashKind::Sha1;
    Bytes salt;  // of the package key, for the segment IVs
};

// Standard encryption: the binary header and verifier after the version fields.
PackageKey StandardPackageKey(FieldReader& info);

// Agile encryption: the XML descriptor after the version fields.
PackageKey AgilePackageKey(ByteView xml);

// Spin counts beyond this are refused: each round costs a hash, and a hostile
// file must not keep the program busy for minutes.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;

}  // namespace somvara::crypto
