#pragma once

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/nettle-meta.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Thin wrappers over nettle's hashes and ciphers, in the shapes the key
// derivations and decryptions need.
namespace somvara::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

enum class HashKind { Md5, Sha1, Sha256, Sha384, Sha512 };

std::size_t DigestSize(HashKind kind);

// The hash of the parts one after another.
Bytes Digest(HashKind kind, std::initializer_list<ByteView> parts);

// `count` rounds of h := H(round number, 4 bytes little-endian, followed by h).
Bytes SpinHash(HashKind kind, Bytes h, std::uint32_t count);

class Rc4 {
public:
    explicit Rc4(ByteView key);
    void Crypt(std::span<std::uint8_t> bytes);

private:
    arcfour_ctx ctx_{};
};

// AES decryption with a 16-, 24- or 32-byte key.
class AesDecryptor {
public:
    explicit AesDecryptor(ByteView key);
    // `bytes` is a whole number of 16-byte blocks
    void DecryptEcb(std::span<std::uint8_t> bytes) const;
    void DecryptCbc(ByteView iv, std::span<std::uint8_t> bytes) const;

    static bool KeySizeFits(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }
    static constexpr std::size_t kBlockSize = 16;

private:
    const nettle_cipher* cipher_;
    union {
        aes128_ctx aes128;
        aes192_ctx aes192;
        aes256_ctx aes256;
    } ctx_{};
};

// Standard base64 (whitespace allowed between the characters); nullopt when malformed.
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace somvara::crypto
