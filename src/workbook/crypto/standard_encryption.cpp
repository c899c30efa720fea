#include <algorithm>

#include "workbook/crypto/crypto_error.h"
#include "workbook/crypto/default_password.h"
#include "workbook/crypto/package_key.h"

namespace somvara::crypto {
namespace {

constexpr std::uint32_t kFlagCryptoApi = 0x04;
constexpr std::uint32_t kFlagExternal = 0x10;
constexpr std::uint32_t kFlagAes = 0x20;
constexpr std::uint32_t kSpinCount = 50'000;
constexpr std::uint32_t kAlgSha1 = 0x8004;

std::size_t AesKeyBytes(std::uint32_t algorithm, std::uint32_t keyBits)
{
    std::uint32_t expected = 0;
    switch (algorithm) {
    case 0: expected = keyBits; break;  // the flags alone say AES; the key length tells which
    case 0x660E: expected = 128; break;
    case 0x660F: expected = 192; break;
    case 0x6610: expected = 256; break;
    default: throw CryptoError(CryptoFault::Unsupported, "cipher id " + std::to_string(algorithm));
    }
    if (keyBits != expected || keyBits % 8 != 0 || !AesDecryptor::KeySizeFits(keyBits / 8))
        throw CryptoError(CryptoFault::Damaged, "key length of " + std::to_string(keyBits) + " bits");
    return keyBits / 8;
}

Bytes DeriveKey(ByteView salt, std::size_t keyBytes)
{
    const Bytes spun = SpinHash(HashKind::Sha1, Digest(HashKind::Sha1, {salt, DefaultPassword()}), kSpinCount);
    const std::uint8_t block0[4] = {0, 0, 0, 0};
    const Bytes final = Digest(HashKind::Sha1, {spun, block0});
    Bytes inner(64, 0x36);
    Bytes outer(64, 0x5C);
    for (std::size_t i = 0; i < final.size(); ++i) {
        inner[i] ^= final[i];
        outer[i] ^= final[i];
    }
    Bytes key = Digest(HashKind::Sha1, {inner});
    const Bytes second = Digest(HashKind::Sha1, {outer});
    key.insert(key.end(), second.begin(), second.end());
    key.resize(keyBytes);
    return key;
}

}  // namespace

PackageKey StandardPackageKey(FieldReader& info)
{
    const std::uint32_t flags = info.U32();
    if ((flags & kFlagExternal) != 0)
        throw CryptoError(CryptoFault::Unsupported, "externally encrypted package");
    if ((flags & kFlagCryptoApi) == 0 || (flags & kFlagAes) == 0)
        throw CryptoError(CryptoFault::Unsupported, "package not encrypted with AES");
    const std::uint32_t headerSize = info.U32();
    FieldReader header(info.Take(headerSize), "the encryption header");
    header.U32();  // flags
    header.U32();  // size extra
    const std::uint32_t algorithm = header.U32();
    const std::uint32_t hash = header.U32();
    const std::uint32_t keyBits = header.U32();
    if (hash != kAlgSha1 && hash != 0)
        throw CryptoError(CryptoFault::Unsupported, "hash id " + std::to_string(hash));
    const std::size_t keyBytes = AesKeyBytes(algorithm, keyBits);

    if (info.U32() != 16)
        throw CryptoError(CryptoFault::Damaged, "salt size");
    const ByteView salt = info.Take(16);
    const ByteView encryptedVerifier = info.Take(16);
    const std::uint32_t hashSize = info.U32();
    if (hashSize != 20)
        throw CryptoError(CryptoFault::Damaged, "verifier hash size");
    const ByteView encryptedHash = info.Take(32);  // the 20-byte hash padded to whole AES blocks

    PackageKey key{DeriveKey(salt, keyBytes), false, HashKind::Sha1, {}};
    const AesDecryptor aes(key.key);
    Bytes verifier(encryptedVerifier.begin(), encryptedVerifier.end());
    aes.DecryptEcb(verifier);
    Bytes verifierHash(encryptedHash.begin(), encryptedHash.end());
    aes.DecryptEcb(verifierHash);
    const Bytes expected = Digest(HashKind::Sha1, {verifier});
    if (!std::equal(expected.begin(), expected.end(), verifierHash.begin()))
        throw CryptoError(CryptoFault::PasswordProtected);
    return key;
}

}  // namespace somvara::crypto
