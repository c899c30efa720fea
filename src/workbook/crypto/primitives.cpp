#include "workbook/crypto/primitives.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace somvara::crypto {
namespace {

const nettle_hash& HashOf(HashKind kind)
{
    switch (kind) {
    case HashKind::Md5: return nettle_md5;
    case HashKind::Sha1: return nettle_sha1;
    case HashKind::Sha256: return nettle_sha256;
    case HashKind::Sha384: return nettle_sha384;
    case HashKind::Sha512: return nettle_sha512;
    }
    throw std::logic_error("unknown hash");
}

// Room for the context of any hash above; SHA-512's is the largest.
struct HashContext {
    alignas(16) std::array<std::uint8_t, sizeof(sha512_ctx)> bytes;
};

}  // namespace

std::size_t DigestSize(HashKind kind) { return HashOf(kind).digest_size; }

Bytes Digest(HashKind kind, std::initializer_list<ByteView> parts)
{
    const nettle_hash& hash = HashOf(kind);
    HashContext ctx;
    hash.init(ctx.bytes.data());
    for (const ByteView part : parts)
        hash.update(ctx.bytes.data(), part.size(), part.data());
    Bytes digest(hash.digest_size);
    hash.digest(ctx.bytes.data(), digest.size(), digest.data());
    return digest;
}

Bytes SpinHash(HashKind kind, Bytes h, std::uint32_t count)
{
    const nettle_hash& hash = HashOf(kind);
    HashContext ctx;
    h.resize(hash.digest_size);
    for (std::uint32_t round = 0; round < count; ++round) {
        const std::array<std::uint8_t, 4> number{
            static_cast<std::uint8_t>(round), static_cast<std::uint8_t>(round >> 8),
            static_cast<std::uint8_t>(round >> 16), static_cast<std::uint8_t>(round >> 24)};
        hash.init(ctx.bytes.data());
        hash.update(ctx.bytes.data(), number.size(), number.data());
        hash.update(ctx.bytes.data(), h.size(), h.data());
        hash.digest(ctx.bytes.data(), h.size(), h.data());
    }
    return h;
}

Rc4::Rc4(ByteView key) { arcfour_set_key(&ctx_, key.size(), key.data()); }

void Rc4::Crypt(std::span<std::uint8_t> bytes) { arcfour_crypt(&ctx_, bytes.size(), bytes.data(), bytes.data()); }

AesDecryptor::AesDecryptor(ByteView key)
{
    switch (key.size()) {
    case 16: cipher_ = &nettle_aes128; break;
    case 24: cipher_ = &nettle_aes192; break;
    case 32: cipher_ = &nettle_aes256; break;
    default: throw std::invalid_argument("AES takes a key of 16, 24 or 32 bytes");
    }
    cipher_->set_decrypt_key(&ctx_, key.data());
}

void AesDecryptor::DecryptEcb(std::span<std::uint8_t> bytes) const
{
    cipher_->decrypt(&ctx_, bytes.size(), bytes.data(), bytes.data());
}

void AesDecryptor::DecryptCbc(ByteView iv, std::span<std::uint8_t> bytes) const
{
    std::array<std::uint8_t, kBlockSize> chain{};
    std::copy_n(iv.begin(), std::min(iv.size(), chain.size()), chain.begin());
    cbc_decrypt(&ctx_, cipher_->decrypt, kBlockSize, chain.data(), bytes.size(), bytes.data(), bytes.data());
}

std::optional<Bytes> Base64Decode(std::string_view text)
{
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    Bytes out(BASE64_DECODE_LENGTH(compact.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), compact.size(), compact.data()) || !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace somvara::crypto
