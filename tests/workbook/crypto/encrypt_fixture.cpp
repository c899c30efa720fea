// Writes an encrypted workbook for the test data:
//   encrypt_fixture standard|agile CLEAR.xlsx OUT.xlsx [SPIN_COUNT]
//   encrypt_fixture cryptoapi-xls OUT.xls
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "office_encryptor.h"
#include "workbook/xls/xls_biff_builder.h"

namespace {

using namespace somvara::testing;
namespace enc = somvara::testing::crypto;

// The FILEPASS placeholder goes in before the stream is laid out, so that the sheet offsets
// already count its bytes; the encryption then fills it in place without moving a record.
Bytes SmallXls()
{
    Bytes stream =
        WorkbookStream({enc::FilePassPlaceholder(enc::BiffCipher::CryptoApi128)},
                       {{u"GPM312 L", {LabelCell(5, 1, u"Jonas"), NumberCell(5, 7, 1500.5), LabelCell(5, 8, u"01")}}});
    enc::EncryptWorkbookStream(stream, enc::BiffCipher::CryptoApi128, enc::kDefaultPassword);
    return CompoundFile({{"Workbook", stream}});
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "cryptoapi-xls" && argc == 3) {
        const Bytes file = SmallXls();
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return 0;
    }
    // A cryptoapi-xls call with the wrong number of arguments also ends here, since its kind is
    // neither of the two package kinds.
    if ((kind != "standard" && kind != "agile") || argc < 4) {
        std::cerr << "usage: encrypt_fixture standard|agile CLEAR.xlsx OUT.xlsx [SPIN_COUNT]\n"
                     "       encrypt_fixture cryptoapi-xls OUT.xls\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string clear((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The count matters to agile only: the standard key takes a fixed 50,000 rounds. Text that is
    // no number parses as 0, which leaves out the rounds.
    const auto spin = static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100'000);
    const auto cipher = kind == "standard" ? enc::PackageCipher::Standard128 : enc::PackageCipher::AgileSha512;
    const Bytes file = enc::CompoundOf(enc::EncryptPackage(clear, cipher, enc::kDefaultPassword, spin));
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return 0;
}
