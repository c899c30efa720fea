#pragma once

#include <cstdint>
#include <optional>

#include "workbook/crypto/primitives.h"

namespace somvara::crypto {

// The per-block RC4 keys of an encrypted binary workbook, derived from a password
// and the file's salt: the MD5 scheme of the original RC4 encryption, or the SHA-1
// scheme of RC4 CryptoAPI with its key length.
class Rc4Keys {
public:
    static Rc4Keys Md5(ByteView password, ByteView salt);
    // `keyBits` 40 to 128; a 40-bit key is used as 16 bytes padded with zeros
    static Rc4Keys CryptoApi(ByteView password, ByteView salt, std::uint32_t keyBits);

    Bytes ForBlock(std::uint32_t block) const;

private:
    Rc4Keys(HashKind hash, Bytes base, std::size_t keyBytes) : hash_(hash), base_(std::move(base)), keyBytes_(keyBytes)
    {
    }

    HashKind hash_;
    Bytes base_;  // hashed with the block number into each block's key
    std::size_t keyBytes_;
};

// XORs bytes of an encrypted stream with RC4 keystream taken at their stream
// positions; the cipher is keyed afresh for each block of `blockSize` bytes.
class Rc4StreamCipher {
public:
    Rc4StreamCipher(Rc4Keys keys, std::uint32_t blockSize) : keys_(std::move(keys)), blockSize_(blockSize) {}

    void Apply(std::uint64_t position, std::span<std::uint8_t> bytes);

private:
    void SeekTo(std::uint64_t position);

    Rc4Keys keys_;
    std::uint32_t blockSize_;
    std::optional<Rc4> cipher_;
    std::uint64_t block_ = 0;  // the block the cipher is keyed for
    std::uint64_t at_ = 0;     // stream position the cipher stands at
};

}  // namespace somvara::crypto
