#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Encrypts workbooks the way the spreadsheet application does, written straight from
// the format documents on nettle, so that the readers' decryption has files to open.
// Its output is checked against an independent Office decryption tool (see CORPUS.md).
namespace somvara::testing::crypto {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::u16string_view kDefaultPassword = u"VelvetSweatshop";

enum class BiffCipher { Rc4, CryptoApi40, CryptoApi128 };

// A FILEPASS record of the cipher's length with an empty body: put it first among the
// global records, so that the sheet offsets are counted with it.
Bytes FilePassPlaceholder(BiffCipher cipher);

// Fills the FILEPASS record after the BOF of `stream` and encrypts the records after it.
void EncryptWorkbookStream(Bytes& stream, BiffCipher cipher, std::u16string_view password);

enum class PackageCipher { Standard128, Standard192, Standard256, AgileSha512, AgileSha1 };

// The two streams of an encrypted .xlsx.
struct EncryptedStreams {
    Bytes info;     // EncryptionInfo
    Bytes package;  // EncryptedPackage
};

EncryptedStreams EncryptPackage(std::string_view package, PackageCipher cipher, std::u16string_view password,
                                std::uint32_t spinCount = 100'000);

// The compound document holding both streams.
Bytes CompoundOf(const EncryptedStreams& streams);

}  // namespace somvara::testing::crypto
