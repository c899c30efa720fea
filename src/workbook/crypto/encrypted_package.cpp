#include "workbook/crypto/encrypted_package.h"

#include <algorithm>
#include <array>

#include "workbook/crypto/crypto_error.h"
#include "workbook/crypto/field_reader.h"
#include "workbook/crypto/package_key.h"

namespace somvara::crypto {
namespace {

constexpr std::size_t kSegmentSize = 4096;

PackageKey KeyOf(ByteView encryptionInfo)
{
    FieldReader info(encryptionInfo, "the EncryptionInfo stream");
    const std::uint16_t major = info.U16();
    const std::uint16_t minor = info.U16();
    if (major >= 2 && major <= 4 && minor == 2)
        return StandardPackageKey(info);
    if (major == 4 && minor == 4) {
        info.U32();  // reserved
        return AgilePackageKey(info.Rest());
    }
    throw CryptoError(CryptoFault::Unsupported,
                      "encryption version " + std::to_string(major) + "." + std::to_string(minor));
}

Bytes SegmentIv(const PackageKey& key, std::uint32_t segment)
{
    const std::array<std::uint8_t, 4> number{
        static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(segment >> 8),
        static_cast<std::uint8_t>(segment >> 16), static_cast<std::uint8_t>(segment >> 24)};
    Bytes iv = Digest(key.hash, {key.salt, number});
    iv.resize(AesDecryptor::kBlockSize, 0x36);
    return iv;
}

}  // namespace

std::string DecryptPackage(ByteView encryptionInfo, ByteView encryptedPackage)
{
    const PackageKey key = KeyOf(encryptionInfo);
    FieldReader package(encryptedPackage, "the EncryptedPackage stream");
    const std::uint64_t size = package.U64();
    const ByteView data = package.Rest();
    // the last block is padded; anything after it is left over from the writer
    const std::uint64_t blocks = size / AesDecryptor::kBlockSize + (size % AesDecryptor::kBlockSize != 0);
    if (blocks > data.size() / AesDecryptor::kBlockSize)
        throw CryptoError(CryptoFault::Damaged,
                          "the package is shorter than its declared " + std::to_string(size) + " bytes");
    const std::size_t encrypted = static_cast<std::size_t>(blocks) * AesDecryptor::kBlockSize;

    std::string clear(encrypted, '\0');
    std::copy_n(data.begin(), encrypted, clear.begin());
    const auto bytes = std::span(reinterpret_cast<std::uint8_t*>(clear.data()), clear.size());
    const AesDecryptor aes(key.key);
    if (!key.chained) {
        aes.DecryptEcb(bytes);
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += kSegmentSize) {
            const std::size_t length = std::min(kSegmentSize, bytes.size() - at);
            aes.DecryptCbc(SegmentIv(key, static_cast<std::uint32_t>(at / kSegmentSize)), bytes.subspan(at, length));
        }
    }
    clear.resize(static_cast<std::size_t>(size));
    return clear;
}

}  // namespace somvara::crypto
