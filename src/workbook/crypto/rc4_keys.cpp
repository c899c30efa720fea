#include "workbook/crypto/rc4_keys.h"

#include <algorithm>
#include <array>

namespace somvara::crypto {
namespace {

constexpr std::size_t kTruncated = 5;  // the 40 bits the MD5 scheme keeps of its hashes

std::array<std::uint8_t, 4> Le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

Rc4Keys Rc4Keys::Md5(ByteView password, ByteView salt)
{
    const Bytes h0 = Digest(HashKind::Md5, {password});
    Bytes repeated;
    for (int i = 0; i < 16; ++i) {
        repeated.insert(repeated.end(), h0.begin(), h0.begin() + kTruncated);
        repeated.insert(repeated.end(), salt.begin(), salt.end());
    }
    Bytes h1 = Digest(HashKind::Md5, {repeated});
    h1.resize(kTruncated);
    return Rc4Keys(HashKind::Md5, std::move(h1), 16);
}

Rc4Keys Rc4Keys::CryptoApi(ByteView password, ByteView salt, std::uint32_t keyBits)
{
    return Rc4Keys(HashKind::Sha1, Digest(HashKind::Sha1, {salt, password}), keyBits / 8);
}

Bytes Rc4Keys::ForBlock(std::uint32_t block) const
{
    const auto number = Le32(block);
    Bytes key = Digest(hash_, {base_, number});
    key.resize(keyBytes_);
    if (key.size() == kTruncated)
        key.resize(16, 0);
    return key;
}

void Rc4StreamCipher::SeekTo(std::uint64_t position)
{
    const std::uint64_t block = position / blockSize_;
    if (!cipher_ || block != block_ || position < at_) {
        cipher_.emplace(keys_.ForBlock(static_cast<std::uint32_t>(block)));
        block_ = block;
        at_ = block * blockSize_;
    }
    std::array<std::uint8_t, 256> skipped{};
    while (at_ < position) {
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(position - at_, skipped.size()));
        cipher_->Crypt(std::span(skipped).first(step));
        at_ += step;
    }
}

void Rc4StreamCipher::Apply(std::uint64_t position, std::span<std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        SeekTo(position);
        const std::uint64_t blockLeft = blockSize_ - position % blockSize_;
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(blockLeft, bytes.size()));
        cipher_->Crypt(bytes.first(step));
        bytes = bytes.subspan(step);
        position += step;
        at_ = position;
    }
}

}  // namespace somvara::crypto
