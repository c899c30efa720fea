#include "workbook/crypto/biff_encryption.h"

#include <algorithm>

#include "workbook/crypto/crypto_error.h"
#include "workbook/crypto/default_password.h"
#include "workbook/crypto/field_reader.h"

namespace somvara::crypto {
namespace {

constexpr std::uint32_t kBlockSize = 1024;
constexpr std::uint32_t kAlgRc4 = 0x6801;
constexpr std::uint32_t kAlgSha1 = 0x8004;

bool StoredInClear(std::uint16_t type)
{
    switch (type) {
    case 0x0809:  // BOF
    case 0x002F:  // FILEPASS
    case 0x00E1:  // INTERFACEHDR
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
        return true;
    default: return false;
    }
}

// The verifier and its hash follow each other in one RC4 stream of block 0.
bool VerifierMatches(const Rc4Keys& keys, HashKind hash, ByteView verifier, ByteView verifierHash)
{
    Bytes clear(verifier.begin(), verifier.end());
    clear.insert(clear.end(), verifierHash.begin(), verifierHash.end());
    Rc4(keys.ForBlock(0)).Crypt(clear);
    const Bytes expected = Digest(hash, {ByteView(clear).first(verifier.size())});
    return std::equal(expected.begin(), expected.end(), clear.begin() + static_cast<std::ptrdiff_t>(verifier.size()),
                      clear.end());
}

Rc4StreamCipher Rc4Cipher(FieldReader& fields)
{
    const ByteView salt = fields.Take(16);
    const ByteView verifier = fields.Take(16);
    const ByteView verifierHash = fields.Take(16);
    Rc4Keys keys = Rc4Keys::Md5(DefaultPassword(), salt);
    if (!VerifierMatches(keys, HashKind::Md5, verifier, verifierHash))
        throw CryptoError(CryptoFault::PasswordProtected);
    return Rc4StreamCipher(std::move(keys), kBlockSize);
}

Rc4StreamCipher CryptoApiCipher(FieldReader& fields)
{
    fields.U32();  // flags, repeated in the header
    const std::uint32_t headerSize = fields.U32();
    FieldReader header(fields.Take(headerSize), "the encryption header");
    header.U32();  // flags
    header.U32();  // size extra
    const std::uint32_t algorithm = header.U32();
    const std::uint32_t hash = header.U32();
    std::uint32_t keyBits = header.U32();
    if (algorithm != kAlgRc4 && algorithm != 0)
        throw CryptoError(CryptoFault::Unsupported, "cipher id " + std::to_string(algorithm));
    if (hash != kAlgSha1 && hash != 0)
        throw CryptoError(CryptoFault::Unsupported, "hash id " + std::to_string(hash));
    if (keyBits == 0)
        keyBits = 40;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
        throw CryptoError(CryptoFault::Damaged, "key length of " + std::to_string(keyBits) + " bits");

    if (fields.U32() != 16)
        throw CryptoError(CryptoFault::Damaged, "salt size");
    const ByteView salt = fields.Take(16);
    const ByteView verifier = fields.Take(16);
    if (fields.U32() != 20)
        throw CryptoError(CryptoFault::Damaged, "verifier hash size");
    const ByteView verifierHash = fields.Take(20);
    Rc4Keys keys = Rc4Keys::CryptoApi(DefaultPassword(), salt, keyBits);
    if (!VerifierMatches(keys, HashKind::Sha1, verifier, verifierHash))
        throw CryptoError(CryptoFault::PasswordProtected);
    return Rc4StreamCipher(std::move(keys), kBlockSize);
}

}  // namespace

Rc4StreamCipher BiffCipherFromFilePass(ByteView filePassBody)
{
    FieldReader fields(filePassBody, "the FILEPASS record");
    const std::uint16_t type = fields.U16();
    if (type == 0)  // XOR obfuscation: its password is never the default one
        throw CryptoError(CryptoFault::PasswordProtected);
    if (type != 1)
        throw CryptoError(CryptoFault::Unsupported, "encryption type " + std::to_string(type));
    const std::uint16_t major = fields.U16();
    const std::uint16_t minor = fields.U16();
    if (major == 1 && minor == 1)
        return Rc4Cipher(fields);
    if (major >= 2 && major <= 4 && minor == 2)
        return CryptoApiCipher(fields);
    throw CryptoError(CryptoFault::Unsupported,
                      "encryption version " + std::to_string(major) + "." + std::to_string(minor));
}

void DecryptBiffRecords(std::span<std::uint8_t> stream, std::uint64_t from, Rc4StreamCipher& cipher)
{
    std::uint64_t at = from;
    while (at + 4 <= stream.size()) {
        const auto type = static_cast<std::uint16_t>(stream[at] | stream[at + 1] << 8);
        const std::uint64_t length = static_cast<std::uint16_t>(stream[at + 2] | stream[at + 3] << 8);
        const std::uint64_t body = at + 4;
        const std::uint64_t end = std::min<std::uint64_t>(body + length, stream.size());
        // BOUNDSHEET's first four bytes give its sheet's stream position
        const std::uint64_t start = type == 0x0085 ? std::min(body + 4, end) : body;
        if (!StoredInClear(type))
            cipher.Apply(start, stream.subspan(start, end - start));
        at = body + length;
    }
}

}  // namespace somvara::crypto
