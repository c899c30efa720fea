/*
 * Builds encrypted workbooks in memory, in two families that share the byte, hash and cipher
 * helpers at the top. For BIFF8, KeysFor turns salt and password into a base, from which each
 * 1024-byte block of the stream gets its own RC4 key; FilePassBody stores the salt and a password
 * check, and EncryptWorkbookStream needs the record from FilePassPlaceholder in the stream
 * beforehand. For packages, EncryptPackage picks Standard or Agile, which return the two streams
 * that CompoundOf wraps. Salts and keys come from constants and the password, so the same input
 * gives the same bytes.
 */
#include "office_encryptor.h"

#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <array>
#include <map>
#include <stdexcept>

#include "cfb_writer.h"

namespace somvara::testing::crypto {
namespace {

// Low byte first: 0x660E goes out as 0E 66. Put32 builds on this, low half first.
void Put16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

Bytes Le32(std::uint32_t v)
{
    Bytes out;
    Put32(out, v);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Utf16(std::u16string_view text)
{
    Bytes out;
    for (const char16_t c : text)
        Put16(out, c);
    return out;
}

Bytes Hash(const nettle_hash& hash, const Bytes& data)
{
    std::vector<std::uint8_t> ctx(hash.context_size + 16);
    hash.init(ctx.data());
    hash.update(ctx.data(), data.size(), data.data());
    Bytes digest(hash.digest_size);
    hash.digest(ctx.data(), digest.size(), digest.data());
    return digest;
}

// count rounds of h := H(round number, h), in one context: the tests spin often
Bytes Spin(const nettle_hash& hash, Bytes h, std::uint32_t count)
{
    std::vector<std::uint8_t> ctx(hash.context_size + 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Bytes number = Le32(i);
        hash.init(ctx.data());
        hash.update(ctx.data(), number.size(), number.data());
        hash.update(ctx.data(), h.size(), h.data());
        // The digest overwrites h, which must come in at digest length already, because h.size()
        // sets how many bytes are written. With a count of 0 the loop is skipped and h returns as
        // given.
        hash.digest(ctx.data(), h.size(), h.data());
    }
    return h;
}

// Repeatable bytes instead of random ones, also used for verifiers and the agile package key. Seed
// 3 starts 112, 123, 134; sums past 255 wrap.
Bytes Salt(std::uint8_t seed)
{
    Bytes salt(16);
    for (std::size_t i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<std::uint8_t>(seed * 37 + i * 11 + 1);
    return salt;
}

Bytes Rc4Keystream(const Bytes& key, std::size_t length)
{
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    // RC4 XORs its keystream onto the data, so encrypting zeros yields the keystream itself.
    Bytes stream(length, 0);
    arcfour_crypt(&ctx, length, stream.data(), stream.data());
    return stream;
}

// Any length but 16 or 24 is taken as AES-256, so callers must pass 16, 24 or 32.
const nettle_cipher& Aes(std::size_t keyBytes)
{
    return keyBytes == 16 ? nettle_aes128 : keyBytes == 24 ? nettle_aes192 : nettle_aes256;
}

Bytes AesEcb(const Bytes& key, Bytes data)
{
    const nettle_cipher& aes = Aes(key.size());
    std::vector<std::uint8_t> ctx(aes.context_size + 16);
    aes.set_encrypt_key(ctx.data(), key.data());
    // AES needs whole 16-byte blocks, so the tail is filled with zeros: a 20-byte SHA-1 digest
    // becomes 32 bytes, while 16 bytes stay 16. The true length has to be stored elsewhere.
    data.resize((data.size() + 15) / 16 * 16, 0);
    aes.encrypt(ctx.data(), data.size(), data.data(), data.data());
    return data;
}

// The IV is taken by value because cbc_encrypt overwrites it with the last cipher block; the
// caller can thus pass the same salt again.
Bytes AesCbc(const Bytes& key, Bytes iv, Bytes data)
{
    const nettle_cipher& aes = Aes(key.size());
    std::vector<std::uint8_t> ctx(aes.context_size + 16);
    aes.set_encrypt_key(ctx.data(), key.data());
    data.resize((data.size() + 15) / 16 * 16, 0);
    iv.resize(16, 0x36);
    cbc_encrypt(ctx.data(), aes.encrypt, 16, iv.data(), data.size(), data.data(), data.data());
    return data;
}

std::string Base64(const Bytes& data)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    base64_encode_raw(out.data(), data.size(), data.data());
    return out;
}

// ---- BIFF8: RC4 with MD5 keys, RC4 CryptoAPI with SHA-1 keys; 1024-byte blocks

struct BiffKeys {
    BiffCipher cipher;
    // 20 bytes of SHA-1 for the CryptoAPI ciphers, 5 bytes cut from an MD5 for plain RC4.
    Bytes base;

    Bytes ForBlock(std::uint32_t block) const
    {
        if (cipher == BiffCipher::Rc4)
            return Hash(nettle_md5, Cat({base, Le32(block)}));
        Bytes key = Hash(nettle_sha1, Cat({base, Le32(block)}));
        // A 40-bit key keeps 5 digest bytes and is then filled with zeros to 16. RC4 is keyed with
        // all 16, and the zeros change the keystream, so the fill is part of the key. For 128 bits
        // the second resize does nothing.
        key.resize(cipher == BiffCipher::CryptoApi40 ? 5 : 16);
        key.resize(16, 0);
        return key;
    }
};

BiffKeys KeysFor(BiffCipher cipher, const Bytes& salt, const Bytes& password)
{
    if (cipher != BiffCipher::Rc4)
        return {cipher, Hash(nettle_sha1, Cat({salt, password}))};
    Bytes h0 = Hash(nettle_md5, password);
    h0.resize(5);
    Bytes buffer;
    // Sixteen copies of the 5-byte hash and the 16-byte salt make 336 bytes for the second MD5.
    for (int i = 0; i < 16; ++i)
        buffer = Cat({buffer, h0, salt});
    Bytes h1 = Hash(nettle_md5, buffer);
    h1.resize(5);
    return {cipher, h1};
}

Bytes FilePassBody(BiffCipher cipher, const Bytes& password)
{
    const Bytes salt = Salt(3);
    const BiffKeys keys = KeysFor(cipher, salt, password);
    const Bytes verifier = Salt(9);
    const bool md5 = cipher == BiffCipher::Rc4;
    // Verifier and digest are encrypted as one run, so the digest starts at byte 16 of block 0's
    // keystream. The run is 32 bytes with MD5 and 36 with SHA-1.
    Bytes secret = Cat({verifier, Hash(md5 ? nettle_md5 : nettle_sha1, verifier)});
    const Bytes stream = Rc4Keystream(keys.ForBlock(0), secret.size());
    for (std::size_t i = 0; i < secret.size(); ++i)
        secret[i] ^= stream[i];

    Bytes body;
    Put16(body, 1);
    // The plain RC4 body has no header: 6 bytes of numbers, 16 of salt and 32 of secret, 54 in
    // all.
    if (md5) {
        Put16(body, 1);
        Put16(body, 1);
        return Cat({body, salt, secret});
    }
    Put16(body, 4);
    Put16(body, 2);
    const Bytes provider = Utf16(std::u16string(u"Test provider") + u'\0');
    Put32(body, 0x04);
    // The header size counts the eight 4-byte fields below and the provider name with its
    // terminator: 32 + 28 = 60.
    Put32(body, 32 + static_cast<std::uint32_t>(provider.size()));
    for (const std::uint32_t field :
         {0x04u, 0u, 0x6801u, 0x8004u, cipher == BiffCipher::CryptoApi40 ? 40u : 128u, 1u, 0u, 0u})
        Put32(body, field);
    body = Cat({body, provider});
    Put32(body, 16);
    body = Cat({body, salt, Bytes(secret.begin(), secret.begin() + 16)});
    Put32(body, 20);
    return Cat({body, Bytes(secret.begin() + 16, secret.end())});
}

// ---- OOXML packages

Bytes StandardKey(const Bytes& salt, const Bytes& password, std::size_t keyBytes)
{
    // The round count is fixed here, so EncryptPackage's spinCount has no effect on the standard
    // ciphers.
    const Bytes h = Spin(nettle_sha1, Hash(nettle_sha1, Cat({salt, password})), 50'000);
    const Bytes final = Hash(nettle_sha1, Cat({h, Le32(0)}));
    Bytes x1(64, 0x36), x2(64, 0x5C);
    for (std::size_t i = 0; i < final.size(); ++i) {
        x1[i] ^= final[i];
        x2[i] ^= final[i];
    }
    // Two SHA-1 digests give 40 bytes, enough for the longest key of 32. A 16-byte key comes from
    // the first digest alone; longer ones reach into the second.
    Bytes key = Cat({Hash(nettle_sha1, x1), Hash(nettle_sha1, x2)});
    key.resize(keyBytes);
    return key;
}

EncryptedStreams Standard(std::string_view package, std::size_t keyBytes, const Bytes& password)
{
    const Bytes salt = Salt(5);
    const Bytes key = StandardKey(salt, password, keyBytes);
    const Bytes verifier = Salt(11);
    const Bytes provider = Utf16(std::u16string(u"Microsoft Enhanced RSA and AES Cryptographic Provider") + u'\0');
    const std::uint32_t algorithm = keyBytes == 16 ? 0x660E : keyBytes == 24 ? 0x660F : 0x6610;

    EncryptedStreams out;
    Put16(out.info, 4);
    Put16(out.info, 2);
    Put32(out.info, 0x24);
    Put32(out.info, 32 + static_cast<std::uint32_t>(provider.size()));
    for (const std::uint32_t field :
         {0x24u, 0u, algorithm, 0x8004u, static_cast<std::uint32_t>(keyBytes * 8), 0x18u, 0u, 0u})
        Put32(out.info, field);
    out.info = Cat({out.info, provider});
    Put32(out.info, 16);
    out.info = Cat({out.info, salt, AesEcb(key, verifier)});
    // The length stated is that of the bare digest, 20, though its encrypted form takes 32 bytes
    // after the zero fill.
    Put32(out.info, 20);
    out.info = Cat({out.info, AesEcb(key, Hash(nettle_sha1, verifier))});

    // The clear size leads the stream as 8 bytes, the high half zero. It is needed to drop the
    // zeros that AesEcb adds at the end.
    Put32(out.package, static_cast<std::uint32_t>(package.size()));
    Put32(out.package, 0);
    out.package = Cat({out.package, AesEcb(key, Bytes(package.begin(), package.end()))});
    return out;
}

EncryptedStreams Agile(std::string_view package, const nettle_hash& hash, const char* hashName, const Bytes& password,
                       std::uint32_t spinCount)
{
    const std::size_t keyBytes = 32;
    const Bytes keySalt = Salt(21);
    const Bytes passwordSalt = Salt(22);
    // The 32-byte key that encrypts the package does not depend on the password; the password only
    // protects its copy in encryptedKeyValue.
    const Bytes secret = Cat({Salt(23), Salt(24)});
    const Bytes verifierInput = Salt(25);

    const Bytes h = Spin(hash, Hash(hash, Cat({passwordSalt, password})), spinCount);
    // Each purpose gets its own key by hashing h with a different 8-byte block. SHA-512 is cut
    // from 64 bytes to 32; SHA-1 is filled from 20 to 32 with twelve bytes of 0x36.
    const auto keyFor = [&](Bytes block) {
        Bytes key = Hash(hash, Cat({h, block}));
        key.resize(keyBytes, 0x36);
        return key;
    };
    const Bytes vhi = AesCbc(keyFor({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}), passwordSalt, verifierInput);
    const Bytes vhv =
        AesCbc(keyFor({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}), passwordSalt, Hash(hash, verifierInput));
    const Bytes kv = AesCbc(keyFor({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}), passwordSalt, secret);

    // Shared by keyData and the password's encryptedKey, so each of these attributes occurs twice
    // in the XML, keyData first. The damage tests search for this exact text.
    const std::string settings = "blockSize=\"16\" keyBits=\"256\" hashSize=\"" + std::to_string(hash.digest_size) +
                                 "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
                                 hashName + "\" saltSize=\"16\"";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData " +
        settings + " saltValue=\"" + Base64(keySalt) +
        "\"/>"
        "<dataIntegrity encryptedHmacKey=\"AAAAAAAAAAAAAAAAAAAAAA==\" encryptedHmacValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"/>"
        "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" +
        std::to_string(spinCount) + "\" " + settings + " saltValue=\"" + Base64(passwordSalt) +
        "\" encryptedVerifierHashInput=\"" + Base64(vhi) + "\" encryptedVerifierHashValue=\"" + Base64(vhv) +
        "\" encryptedKeyValue=\"" + Base64(kv) + "\"/></keyEncryptor></keyEncryptors></encryption>";

    EncryptedStreams out;
    Put16(out.info, 4);
    Put16(out.info, 4);
    Put32(out.info, 0x40);
    out.info.insert(out.info.end(), xml.begin(), xml.end());

    Put32(out.package, static_cast<std::uint32_t>(package.size()));
    Put32(out.package, 0);
    // Each 4096-byte segment is encrypted on its own, with an IV from the key salt and the segment
    // number. 4096 is a multiple of 16, so only the last segment can be padded: 9000 bytes give
    // two full segments and one of 808, padded to 816.
    for (std::size_t at = 0, segment = 0; at < package.size(); at += 4096, ++segment) {
        const std::string_view part = package.substr(at, 4096);
        Bytes iv = Hash(hash, Cat({keySalt, Le32(static_cast<std::uint32_t>(segment))}));
        iv.resize(16);
        out.package = Cat({out.package, AesCbc(secret, iv, Bytes(part.begin(), part.end()))});
    }
    return out;
}

}  // namespace

Bytes FilePassPlaceholder(BiffCipher cipher)
{
    // The body is built only for its length, which depends on the cipher and not on the password:
    // 54 bytes for Rc4, 134 for the CryptoAPI ciphers.
    const Bytes body = FilePassBody(cipher, Utf16(kDefaultPassword));
    Bytes record;
    Put16(record, 0x002F);
    Put16(record, static_cast<std::uint16_t>(body.size()));
    record.resize(4 + body.size(), 0);
    return record;
}

void EncryptWorkbookStream(Bytes& stream, BiffCipher cipher, std::u16string_view password)
{
    // Reads through at(), so a stream cut short throws std::out_of_range instead of reading past
    // its end.
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(stream.at(at) | stream.at(at + 1) << 8); };
    // The BOF must be the first record; its 4-byte header and its data are skipped. A BOF of 16
    // data bytes puts FILEPASS at 20.
    const std::size_t filePass = 4 + u16(2);
    if (u16(filePass) != 0x002F)
        throw std::invalid_argument("no FILEPASS record after the BOF");
    const Bytes passwordBytes = Utf16(password);
    const Bytes body = FilePassBody(cipher, passwordBytes);
    // The body is copied over the placeholder in place. Another length would overwrite the next
    // record or leave a gap, and the sheet offsets would no longer fit.
    if (u16(filePass + 2) != body.size())
        throw std::invalid_argument("the FILEPASS placeholder has the wrong length");
    std::copy(body.begin(), body.end(), stream.begin() + static_cast<std::ptrdiff_t>(filePass + 4));

    // keys come from the salt of the body just written
    const std::size_t saltStart = cipher == BiffCipher::Rc4 ? 6 : body.size() - 56;
    // In a CryptoAPI body the salt is found from the end: 16 bytes of salt, 16 of verifier, a
    // 4-byte length and 20 of digest make 56.
    const std::size_t saltEnd = cipher == BiffCipher::Rc4 ? 22 : body.size() - 40;
    const Bytes salt(body.begin() + static_cast<std::ptrdiff_t>(saltStart),
                     body.begin() + static_cast<std::ptrdiff_t>(saltEnd));
    const BiffKeys keys = KeysFor(cipher, salt, passwordBytes);
    std::map<std::uint32_t, Bytes> keystreams;
    // The keystream follows the position in the whole stream, not the count of bytes encrypted, so
    // headers and clear records use up their share too. Position 2500 takes byte 452 of block 2.
    // The map keeps each block's keystream, as computing it per byte would be slow.
    const auto keystreamAt = [&](std::size_t position) {
        const auto block = static_cast<std::uint32_t>(position / 1024);
        auto found = keystreams.find(block);
        if (found == keystreams.end())
            found = keystreams.emplace(block, Rc4Keystream(keys.ForBlock(block), 1024)).first;
        return found->second[position % 1024];
    };
    for (std::size_t at = filePass + 4 + body.size(); at + 4 <= stream.size();) {
        const std::uint16_t type = u16(at);
        const std::size_t length = u16(at + 2);
        const bool clear = type == 0x0809 || type == 0x002F || type == 0x00E1;
        // Headers stay clear, so the records can be walked without the key. A 0x0085 record also
        // keeps its first four data bytes clear; the rest still uses the keystream of its own
        // position.
        for (std::size_t i = type == 0x0085 ? 4 : 0; !clear && i < length; ++i)
            stream.at(at + 4 + i) ^= keystreamAt(at + 4 + i);
        at += 4 + length;
    }
}

EncryptedStreams EncryptPackage(std::string_view package, PackageCipher cipher, std::u16string_view password,
                                std::uint32_t spinCount)
{
    const Bytes passwordBytes = Utf16(password);
    switch (cipher) {
    case PackageCipher::Standard128: return Standard(package, 16, passwordBytes);
    case PackageCipher::Standard192: return Standard(package, 24, passwordBytes);
    case PackageCipher::Standard256: return Standard(package, 32, passwordBytes);
    case PackageCipher::AgileSha512: return Agile(package, nettle_sha512, "SHA512", passwordBytes, spinCount);
    case PackageCipher::AgileSha1: return Agile(package, nettle_sha1, "SHA1", passwordBytes, spinCount);
    }
    // Reached only by a value outside the enum, since each case returns.
    throw std::invalid_argument("unknown cipher");
}

Bytes CompoundOf(const EncryptedStreams& streams)
{
    return cfb::testing::WriteCompoundFile({{"EncryptionInfo", streams.info}, {"EncryptedPackage", streams.package}})
        .bytes;
}

}  // namespace somvara::testing::crypto
