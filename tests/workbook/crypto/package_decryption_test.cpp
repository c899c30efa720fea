/*
 * Encrypts one shared clear package with each cipher, opens the result through the workbook
 * readers and compares the cells or the error that comes back. The damage tests alter the two
 * encrypted streams between EncryptPackage and CompoundOf, so that a single fault reaches the
 * reader in an otherwise valid file. Fixture files on disk cover the path through format
 * detection, and an OpenedWorkbook covers sharing the decrypted package between readers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cell_compare.h"
#include "cfb_writer.h"
#include "office_encryptor.h"
#include "support/cell_names.h"
#include "support/xlsx_package.h"
#include "support/temp_dir.h"
#include "workbook/encrypted_workbook.h"
#include "workbook/opened_workbook.h"
#include "workbook/read_cancelled.h"
#include "workbook/workbook.h"
#include "workbook/xlsx/workbook.h"
#include "expect_read_error.h"

namespace somvara {
namespace {

using testing::crypto::Bytes;
using testing::crypto::EncryptedStreams;
using testing::crypto::PackageCipher;
namespace enc = testing::crypto;

const std::string kDataDir = SOMVARA_TEST_DATA_DIR "/workbook/data/";

// Stored, not deflated, so that the package spans several 4096-byte segments.
std::string ClearPackage()
{
    // Rows 6 to 199 hold a text in B and a number in H. The tests below count on this: row 7,
    // column 2 reads "Gavėjas 7".
    std::string rows;
    for (int row = 6; row < 200; ++row)
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"B" + std::to_string(row) +
                "\" t=\"inlineStr\"><is><t>Gavėjas " + std::to_string(row) + "</t></is></c><c r=\"H" +
                std::to_string(row) + "\"><v>" + std::to_string(row * 1.25) + "</v></c></row>";
    return test::MakeZip(test::MinimalParts(rows), nullptr, true);
}

// Built on first use and then shared by the tests, which must not change it; damage is done to
// encrypted copies.
const std::string& Clear()
{
    static const std::string clear = ClearPackage();
    return clear;
}

// No password is passed in, so a file opens only if the reader's own default fits. The name given
// here is the one the tests expect in an error's place.
std::unique_ptr<Workbook> OpenEncrypted(const Bytes& file, PackageLimits limits = {})
{
    return OpenEncryptedXlsxFromMemory(file, "x.xlsx", NumberFormat{','}, limits);
}

struct CipherCase {
    const char* name;
    PackageCipher cipher;
};

// The order matters: AnotherReaderSharesThePackageDecryptedOnce picks entries 0 and 3 as its
// standard and agile samples.
const CipherCase kCiphers[] = {
    {"standard, AES-128", PackageCipher::Standard128}, {"standard, AES-192", PackageCipher::Standard192},
    {"standard, AES-256", PackageCipher::Standard256}, {"agile, SHA-512", PackageCipher::AgileSha512},
    {"agile, SHA-1", PackageCipher::AgileSha1},
};

TEST(XlsxDecryption, DefaultPasswordReadsLikeTheClearPackage)
{
    // With a package of three segments or fewer, a mistake in the later agile IVs could pass
    // unseen.
    ASSERT_GT(Clear().size(), 3 * 4096u);
    auto clear = OpenXlsxWorkbookFromMemory(Clear(), "clear.xlsx", NumberFormat{','});
    for (const CipherCase& c : kCiphers) {
        SCOPED_TRACE(c.name);
        auto decrypted = OpenEncrypted(enc::CompoundOf(enc::EncryptPackage(Clear(), c.cipher, enc::kDefaultPassword)));
        // Rows 1 to 201 and columns 1 to 9 reach past the data on each side, so empty cells are
        // compared as well.
        testing::ExpectSameCells(*clear, *decrypted, 201, 9);
    }
}

TEST(XlsxDecryption, AnotherPasswordIsRefusedAsPasswordProtected)
{
    for (const CipherCase& c : kCiphers) {
        SCOPED_TRACE(c.name);
        try {
            // Opening alone must throw: no cell is read, so a reader that noticed the wrong
            // password only later would fail here.
            OpenEncrypted(enc::CompoundOf(enc::EncryptPackage(Clear(), c.cipher, u"kitas")));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            testing::ExpectReadError(e, "password");
            EXPECT_EQ(e.place().file, "x.xlsx");
        }
    }
}

struct FixtureCell {
    const char* file;
    const char* sheet;
    const char* cell;
    const char* text;
};

// Files on disk go through the format detection: a compound document holding an
// encrypted package is an .xlsx.
TEST(XlsxDecryption, EncryptedFilesOpenAsWorkbooks)
{
    const FixtureCell cells[] = {
        {"default-password-agile.xlsx", "GPM312 L", "B6", "Žydrūnas & co"},
        {"default-password-agile.xlsx", "GPM312 L", "H6", "1500.5"},
        {"default-password-agile.xlsx", "GPM312 L", "H399", "498.75"},
        {"default-password-agile.xlsx", "GPM312 U", "M6", "12.34"},
        {"default-password-standard.xlsx", "GPM312 L", "B7", "Gavėjas 7"},
        {"default-password-standard.xlsx", "GPM312 U", "B6", "Ąžuolas"},
    };
    for (const FixtureCell& c : cells) {
        SCOPED_TRACE(std::string(c.file) + " " + c.cell);
        // The try sits inside the loop, so a file that does not open is reported and the other
        // cells are still checked.
        try {
            auto workbook = OpenWorkbookFile(kDataDir + c.file, NumberFormat{'.'});
            workbook->SelectSheet(c.sheet);
            const auto [row, column] = test::ParseCellName(c.cell);
            EXPECT_EQ(workbook->CellText(row, column), c.text);
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The reader of the second sheet shares the package the first one decrypted: it opens
// even once the file is gone, with no key derived again.
TEST(XlsxDecryption, AnotherReaderSharesThePackageDecryptedOnce)
{
    const test::TempDir folder;
    // One cipher of each family, as the two derive their keys and decrypt the package in different
    // ways.
    for (const CipherCase& c : {kCiphers[0], kCiphers[3]}) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "encrypted.xlsx";
        const Bytes file = enc::CompoundOf(enc::EncryptPackage(Clear(), c.cipher, enc::kDefaultPassword));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        OpenedWorkbook workbook(path, NumberFormat{','});
        // With the file gone, whatever the readers below return must come from what the first open
        // kept in memory.
        std::filesystem::remove(path);
        const auto another = workbook.AnotherReader();
        ASSERT_TRUE(another);
        std::unique_ptr<Workbook> second;
        // Opened on another thread, as a background reader would be, and joined before second is
        // used. An exception leaving the lambda would end the whole test program, not just fail
        // this test.
        std::thread([&] { second = another(std::stop_token{}); }).join();
        second->SelectSheet("GPM312 L");
        EXPECT_EQ(second->CellText(7, 2), "Gavėjas 7");
        workbook.SelectSheet(1);
        EXPECT_EQ(workbook.CellText(7, 2), "Gavėjas 7");
        // a stop asked before it opens is heard
        std::stop_source stop;
        stop.request_stop();
        // The block both opens and reads, so it passes whether the stop is noticed at the opening
        // or at the first cell.
        EXPECT_THROW(
            {
                auto cancelled = another(stop.get_token());
                cancelled->SelectSheet("GPM312 L");
                cancelled->CellText(7, 2);
            },
            ReadCancelled);
    }
}

// Changes the first match only, which for attributes found in both keyData and encryptedKey is the
// one in keyData. In the case without a password key encryptor the first match is the xmlns:p
// declaration, so p:encryptedKey lands in another namespace while the uri stays. The ASSERT leaves
// only this helper: the test goes on after recording the failure.
void Replace(Bytes& bytes, std::string_view from, std::string_view to)
{
    std::string text(bytes.begin(), bytes.end());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    bytes.assign(text.begin(), text.end());
}

// Low byte first, as in EncryptionInfo: 0x6801 becomes 01 68 00 00. There is no bounds check, so
// at + 3 must lie inside the stream.
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct DamageCase {
    const char* name;
    PackageCipher cipher;
    // Runs on the finished streams, after encryption and before they are wrapped in a compound
    // document.
    std::function<void(EncryptedStreams&)> damage;
    const char* reason;
    // Stays at the defaults unless a case sets it; the inflating case relies on it alone and
    // damages nothing.
    PackageLimits limits = {};
};

// EncryptionInfo of standard encryption: version, flags, header size, then the
// header: flags, size extra, cipher id, hash id, key bits ...
constexpr std::size_t kFlags = 4, kCipherId = 20, kKeyBits = 28;
// The spin count cases search for the text spinCount="1000", so a change here must be made there
// too.
constexpr std::uint32_t kSpinCount = 1000;  // of the agile cases; the default 100000 is read above

TEST(XlsxDecryption, DamagedEncryptionGivesClearErrors)
{
    // The strings are captured by value because the returned function outlives this call.
    const auto xml = [](std::string from, std::string to) {
        return [from, to](EncryptedStreams& s) { Replace(s.info, from, to); };
    };
    // The cuts are chosen to hit a certain part: 100 bytes of EncryptionInfo end inside the
    // provider name, 5 bytes of package are less than its 8-byte size, and dropping 32 bytes takes
    // more than the padding of at most 15, so real data is missing.
    const DamageCase cases[] = {
        {"extensible encryption", PackageCipher::Standard128, [](EncryptedStreams& s) { s.info[0] = 3, s.info[2] = 3; },
         "unsupported way): encryption version 3.3"},
        {"standard without AES", PackageCipher::Standard128, [](EncryptedStreams& s) { Set32(s.info, kFlags, 0x04); },
         "unsupported way): package not encrypted with AES"},
        {"standard with an RC4 cipher id", PackageCipher::Standard128,
         [](EncryptedStreams& s) { Set32(s.info, kCipherId, 0x6801); }, "unsupported way): cipher id 26625"},
        {"AES-128 with a 256-bit key", PackageCipher::Standard128,
         [](EncryptedStreams& s) { Set32(s.info, kKeyBits, 256); }, "damaged): key length of 256 bits"},
        {"EncryptionInfo cut short", PackageCipher::Standard128, [](EncryptedStreams& s) { s.info.resize(100); },
         "damaged): the EncryptionInfo stream is too short"},
        {"package shorter than declared", PackageCipher::Standard128,
         [](EncryptedStreams& s) { s.package.resize(s.package.size() - 32); }, "the package is shorter than"},
        {"package without its size", PackageCipher::Standard128, [](EncryptedStreams& s) { s.package.resize(5); },
         "the EncryptedPackage stream is too short"},
        {"hostile spin count", PackageCipher::AgileSha512, xml("spinCount=\"1000\"", "spinCount=\"4000000000\""),
         "a spin count of 4000000000 is more than 10000000"},
        {"spin count beyond 32 bits", PackageCipher::AgileSha512,
         xml("spinCount=\"1000\"", "spinCount=\"99999999999\""), "spinCount \"99999999999\" is not a number"},
        {"unknown hash", PackageCipher::AgileSha512, xml("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\""),
         "unsupported way): hash MD5"},
        {"CFB chaining", PackageCipher::AgileSha1, xml("ChainingModeCBC", "ChainingModeCFB"),
         "unsupported way): chaining ChainingModeCFB"},
        {"key of 100 bits", PackageCipher::AgileSha512, xml("keyBits=\"256\"", "keyBits=\"100\""), "keyBits 100"},
        {"hash size that does not fit", PackageCipher::AgileSha512, xml("hashSize=\"64\"", "hashSize=\"20\""),
         "hashSize does not fit the hash"},
        {"salt that is not base64", PackageCipher::AgileSha512, xml("saltValue=\"", "saltValue=\"*"),
         "saltValue is not base64"},
        {"encrypted key cut short", PackageCipher::AgileSha512, xml("encryptedKeyValue=\"", "encryptedKeyValue=\"AAAA"),
         "encryptedKeyValue has the wrong length"},
        {"no password key encryptor", PackageCipher::AgileSha512, xml("keyEncryptor/password\">", "x\">"),
         "unsupported way): the package key is not encrypted with a password"},
        {"XML cut short", PackageCipher::AgileSha512, [](EncryptedStreams& s) { s.info.resize(s.info.size() - 40); },
         "is not well-formed XML"},
        {"document type with entities", PackageCipher::AgileSha512,
         xml("<encryption ", "<!DOCTYPE e [<!ENTITY a \"aaaa\">]><encryption "), "is not well-formed XML"},
        {"package inflating beyond the budget", PackageCipher::Standard128, [](EncryptedStreams&) {},
         "too much for a file of its size", PackageLimits{.workbookRatio = 0, .workbookFloorBytes = 1000}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EncryptedStreams streams = enc::EncryptPackage(Clear(), c.cipher, enc::kDefaultPassword, kSpinCount);
        c.damage(streams);
        const auto start = std::chrono::steady_clock::now();
        try {
            // Opening and reading share one try, since a fault may show only when cells are read.
            // The rows are walked to the last one, 199, so that the whole sheet is read.
            auto workbook = OpenEncrypted(enc::CompoundOf(streams), c.limits);
            workbook->SelectSheet("GPM312 L");
            for (int row = 1; row < 200; ++row)
                workbook->CellText(row, 2);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            testing::ExpectReadError(e, c.reason);
            EXPECT_EQ(e.place().file, "x.xlsx");
        }
        // Guards against work that a damaged file could ask for, such as 4,000,000,000 hash
        // rounds. It is checked after the case has ended, so it reports a slow one but does not
        // stop it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(XlsxDecryption, EncryptedPackageWithoutItsEncryptionInfoIsDamaged)
{
    const EncryptedStreams streams = enc::EncryptPackage(Clear(), PackageCipher::Standard128, enc::kDefaultPassword);
    // The package stream is intact and only its companion is left out, so the error can come from
    // nothing but the absent stream.
    const Bytes file = cfb::testing::WriteCompoundFile({{"EncryptedPackage", streams.package}}).bytes;
    try {
        OpenEncrypted(file);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        testing::ExpectReadError(e, "damaged): no EncryptionInfo stream");
    }
}

}  // namespace
}  // namespace somvara
