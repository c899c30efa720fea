/*
 * Tests how encrypted .xls workbooks are opened. A workbook stream is built in memory, encrypted
 * with each of three ciphers and opened again. With the default password its cells must match
 * those of the clear workbook; another password, or a changed verifier in a real file, must give a
 * password error. The last test damages fields of the FILEPASS record one at a time and checks the
 * reason reported for each.
 */
#include <gtest/gtest.h>

#include "cell_compare.h"
#include "office_encryptor.h"
#include "workbook/cfb/compound_file.h"
#include "workbook/workbook.h"
#include "workbook/xls/workbook.h"
#include "workbook/xls/xls_biff_builder.h"
#include "expect_read_error.h"

namespace somvara {
namespace {

using namespace somvara::testing;
using testing::crypto::BiffCipher;

const std::string kRealRc4File = SOMVARA_TEST_DATA_DIR "/workbook/data/default-password.xls";

// Two sheets spanning several 1024-byte blocks of the stream, with shared strings.
Bytes Stream(const Bytes& filePass)
{
    std::vector<Bytes> lines;
    // 395 rows of three cells each; the shared string index alternates between 0 and 1, and row 5
    // gets the text "06", whose leading zero a conversion to a number would lose.
    for (std::uint16_t row = 5; row < 400; ++row) {
        lines.push_back(LabelSstCell(row, 1, row % 2));
        lines.push_back(NumberCell(row, 7, row * 1.25));
        lines.push_back(LabelCell(row, 8, u"0" + std::u16string(1, static_cast<char16_t>(u'1' + row % 9))));
    }
    std::vector<Bytes> globals = SharedStringTable({u"Žydrūnas & co", u"Ąžuolas"});
    // Goes ahead of the other globals; the tests below count on finding it as the second record of
    // the stream. An empty filePass gives the clear workbook.
    if (!filePass.empty())
        globals.insert(globals.begin(), filePass);
    return WorkbookStream(globals, {{u"GPM312 L", lines}, {u"GPM312 U", {NumberCell(5, 12, 12.34)}}});
}

Bytes Encrypted(BiffCipher cipher, std::u16string_view password)
{
    // The FILEPASS record is already in the stream when it is encrypted, and the encryption
    // changes the stream in place.
    Bytes stream = Stream(crypto::FilePassPlaceholder(cipher));
    crypto::EncryptWorkbookStream(stream, cipher, password);
    return stream;
}

struct CipherCase {
    const char* name;
    BiffCipher cipher;
};

const CipherCase kCiphers[] = {
    {"RC4", BiffCipher::Rc4},
    {"RC4 CryptoAPI, 40-bit key", BiffCipher::CryptoApi40},
    {"RC4 CryptoAPI, 128-bit key", BiffCipher::CryptoApi128},
};

// Only Error is caught, so an exception of an unrelated type still fails the test.
void ExpectPasswordError(const std::function<void()>& open)
{
    try {
        open();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        testing::ExpectReadError(e, "password");
    }
}

TEST(XlsDecryption, DefaultPasswordReadsLikeTheClearWorkbook)
{
    auto clear = OpenXlsWorkbookFromMemory(CompoundFile({{"Workbook", Stream({})}}), "clear.xls", NumberFormat{','});
    for (const CipherCase& c : kCiphers) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Encrypted(c.cipher, crypto::kDefaultPassword);
        auto fromFile = OpenXlsWorkbookFromMemory(CompoundFile({{"Workbook", stream}}), "x.xls", NumberFormat{','});
        // The limits lie beyond the last filled row, 399, and the last filled column, 12.
        ExpectSameCells(*clear, *fromFile, 402, 14);
        // The same bytes are also opened without a compound document around them.
        auto bare = OpenXlsStreamFromMemory(stream, "x.xls", NumberFormat{','});
        ExpectSameCells(*clear, *bare, 402, 14);
    }
}

TEST(XlsDecryption, AnotherPasswordIsRefusedAsPasswordProtected)
{
    for (const CipherCase& c : kCiphers) {
        SCOPED_TRACE(c.name);
        const Bytes file = CompoundFile({{"Workbook", Encrypted(c.cipher, u"kitas")}});
        ExpectPasswordError([&] { OpenXlsWorkbookFromMemory(file, "x.xls", NumberFormat{','}); });
    }
}

// The real file with one byte of its encrypted verifier changed, as if another
// password had made it.
TEST(XlsDecryption, RealRc4FileWithAnotherVerifierIsRefused)
{
    const auto real = cfb::CompoundFile::Open(kRealRc4File);
    Bytes stream = real.ReadStream(*real.FindStream("Workbook"));
    // Skips the first record, a 4-byte header plus the length in its bytes 2 and 3, then the
    // header of the second. A first record of 16 bytes puts the body at 24.
    const std::size_t filePassBody = 4 + (std::size_t{stream[2]} | std::size_t{stream[3]} << 8) + 4;
    // Confirms that the second record is FILEPASS before a byte in it is changed.
    ASSERT_EQ(stream[filePassBody - 4], 0x2F);
    // Type takes 2 bytes, version 4 and salt 16, so this is body offset 22. XOR changes the byte
    // whatever its value.
    stream[filePassBody + 6 + 16] ^= 0x01;  // type, version, salt, then the verifier
    ExpectPasswordError([&] {
        OpenXlsWorkbookFromMemory(CompoundFile({{"Workbook", stream}}), "x.xls", NumberFormat{'.'});
    });
}

// Offsets in the FILEPASS body of the CryptoAPI placeholder.
constexpr std::size_t kType = 0, kMajor = 2, kHeaderSize = 10, kAlgorithm = 22, kKeyBits = 30, kSaltSize = 74;

// `damage` receives the whole stream and the offset of the FILEPASS body; `reason` is the text
// expected in the error.
struct DamageCase {
    const char* name;
    std::function<void(Bytes& stream, std::size_t body)> damage;
    const char* reason;
};

void Set32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(XlsDecryption, DamagedEncryptionHeadersGiveClearErrors)
{
    // Messages show values in decimal, so 0x660E appears as 26126. Offsets b - 2 and b - 1 are the
    // record's length field, so one case shortens the declared length to 40, while the resize
    // keeps the length and cuts the data after 30 bytes.
    const DamageCase cases[] = {
        {"unknown encryption type", [](Bytes& s, std::size_t b) { s[b + kType] = 2; },
         "unsupported way): encryption type 2"},
        {"unknown version", [](Bytes& s, std::size_t b) { s[b + kMajor] = 3, s[b + kMajor + 2] = 3; },
         "unsupported way): encryption version 3.3"},
        {"AES named in an RC4 header", [](Bytes& s, std::size_t b) { Set32(s, b + kAlgorithm, 0x660E); },
         "unsupported way): cipher id 26126"},
        {"key of 20 bits", [](Bytes& s, std::size_t b) { Set32(s, b + kKeyBits, 20); }, "key length of 20 bits"},
        {"header longer than the record", [](Bytes& s, std::size_t b) { Set32(s, b + kHeaderSize, 0xFFFF); },
         "the FILEPASS record is too short"},
        {"salt of 8 bytes", [](Bytes& s, std::size_t b) { Set32(s, b + kSaltSize, 8); }, "damaged): salt size"},
        {"record cut short", [](Bytes& s, std::size_t b) { s[b - 2] = 40, s[b - 1] = 0; },
         "the FILEPASS record is too short"},
        {"stream ends inside the record", [](Bytes& s, std::size_t b) { s.resize(b + 30); },
         "the FILEPASS record is too short"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Encrypted anew for each case, so no damage carries over, and with the default password,
        // so that the password is not what makes opening fail.
        Bytes stream = Encrypted(BiffCipher::CryptoApi128, crypto::kDefaultPassword);
        c.damage(stream, 4 + (std::size_t{stream[2]} | std::size_t{stream[3]} << 8) + 4);
        try {
            OpenXlsWorkbookFromMemory(CompoundFile({{"Workbook", stream}}), "x.xls", NumberFormat{','});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            testing::ExpectReadError(e, c.reason);
            // The error must also name the file passed to the open call.
            EXPECT_EQ(e.place().file, "x.xls");
        }
    }
}

}  // namespace
}  // namespace somvara
