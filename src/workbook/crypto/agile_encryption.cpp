#include <algorithm>
#include <charconv>

#include "workbook/crypto/agile_descriptor.h"
#include "workbook/crypto/crypto_error.h"
#include "workbook/crypto/default_password.h"
#include "workbook/crypto/package_key.h"

namespace somvara::crypto {
namespace {

// Block keys that make the three keys of the password key encryptor differ.
constexpr std::uint8_t kVerifierInputBlock[] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr std::uint8_t kVerifierHashBlock[] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr std::uint8_t kKeyValueBlock[] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

const std::string& Attribute(const XmlAttributes& attributes, const std::string& name)
{
    const auto found = attributes.find(name);
    if (found == attributes.end())
        throw CryptoError(CryptoFault::Damaged, "the encryption descriptor lacks " + name);
    return found->second;
}

std::uint32_t Number(const XmlAttributes& attributes, const std::string& name)
{
    const std::string& text = Attribute(attributes, name);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw CryptoError(CryptoFault::Damaged, name + " \"" + text + "\" is not a number");
    return value;
}

Bytes Base64(const XmlAttributes& attributes, const std::string& name)
{
    auto bytes = Base64Decode(Attribute(attributes, name));
    if (!bytes)
        throw CryptoError(CryptoFault::Damaged, name + " is not base64");
    return std::move(*bytes);
}

// The cipher and hash settings that keyData and encryptedKey both carry.
struct CipherSettings {
    HashKind hash;
    std::size_t keyBytes;
    Bytes salt;
};

HashKind HashNamed(const std::string& name)
{
    if (name == "SHA1")
        return HashKind::Sha1;
    if (name == "SHA256")
        return HashKind::Sha256;
    if (name == "SHA384")
        return HashKind::Sha384;
    if (name == "SHA512")
        return HashKind::Sha512;
    throw CryptoError(CryptoFault::Unsupported, "hash " + name);
}

CipherSettings Settings(const XmlAttributes& attributes)
{
    if (Attribute(attributes, "cipherAlgorithm") != "AES")
        throw CryptoError(CryptoFault::Unsupported, "cipher " + Attribute(attributes, "cipherAlgorithm"));
    if (Attribute(attributes, "cipherChaining") != "ChainingModeCBC")
        throw CryptoError(CryptoFault::Unsupported, "chaining " + Attribute(attributes, "cipherChaining"));
    const HashKind hash = HashNamed(Attribute(attributes, "hashAlgorithm"));
    if (Number(attributes, "hashSize") != DigestSize(hash))
        throw CryptoError(CryptoFault::Damaged, "hashSize does not fit the hash");
    if (Number(attributes, "blockSize") != AesDecryptor::kBlockSize)
        throw CryptoError(CryptoFault::Damaged, "blockSize does not fit AES");
    const std::uint32_t keyBits = Number(attributes, "keyBits");
    if (keyBits % 8 != 0 || !AesDecryptor::KeySizeFits(keyBits / 8))
        throw CryptoError(CryptoFault::Damaged, "keyBits " + std::to_string(keyBits));
    Bytes salt = Base64(attributes, "saltValue");
    if (salt.empty() || salt.size() != Number(attributes, "saltSize"))
        throw CryptoError(CryptoFault::Damaged, "saltValue does not fit saltSize");
    return {hash, keyBits / 8, std::move(salt)};
}

// Short hashes are padded with 0x36 up to the length a key or an IV needs.
Bytes Fitted(Bytes bytes, std::size_t length)
{
    bytes.resize(length, 0x36);
    return bytes;
}

// The first `length` bytes of an AES-CBC encrypted value.
Bytes Decrypted(const Bytes& key, const Bytes& iv, Bytes value, std::size_t length, const char* name)
{
    if (value.size() % AesDecryptor::kBlockSize != 0 || value.size() < length)
        throw CryptoError(CryptoFault::Damaged, std::string(name) + " has the wrong length");
    AesDecryptor(key).DecryptCbc(iv, value);
    value.resize(length);
    return value;
}

}  // namespace

PackageKey AgilePackageKey(ByteView xml)
{
    const AgileDescriptor descriptor = ParseAgileDescriptor(xml);
    const XmlAttributes& encryptor = descriptor.passwordKey;
    const CipherSettings password = Settings(encryptor);
    CipherSettings package = Settings(descriptor.keyData);
    const std::uint32_t spinCount = Number(encryptor, "spinCount");
    if (spinCount > kMaxSpinCount)
        throw CryptoError(CryptoFault::Unsupported, "a spin count of " + std::to_string(spinCount) + " is more than " +
                                                        std::to_string(kMaxSpinCount));

    const Bytes spun = SpinHash(password.hash, Digest(password.hash, {password.salt, DefaultPassword()}), spinCount);
    const auto keyFor = [&](ByteView block) { return Fitted(Digest(password.hash, {spun, block}), password.keyBytes); };
    const Bytes iv = Fitted(password.salt, AesDecryptor::kBlockSize);
    const Bytes verifierInput =
        Decrypted(keyFor(kVerifierInputBlock), iv, Base64(encryptor, "encryptedVerifierHashInput"),
                  password.salt.size(), "encryptedVerifierHashInput");
    const Bytes verifierHash =
        Decrypted(keyFor(kVerifierHashBlock), iv, Base64(encryptor, "encryptedVerifierHashValue"),
                  DigestSize(password.hash), "encryptedVerifierHashValue");
    if (Digest(password.hash, {verifierInput}) != verifierHash)
        throw CryptoError(CryptoFault::PasswordProtected);
    Bytes key = Decrypted(keyFor(kKeyValueBlock), iv, Base64(encryptor, "encryptedKeyValue"), package.keyBytes,
                          "encryptedKeyValue");
    return {std::move(key), true, package.hash, std::move(package.salt)};
}

}  // namespace somvara::crypto
