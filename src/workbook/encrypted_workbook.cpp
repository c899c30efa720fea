#include "workbook/encrypted_workbook.h"

#include <optional>

#include "workbook/cfb/compound_file.h"
#include "workbook/crypto/crypto_error.h"
#include "workbook/decryption_error.h"
#include "workbook/crypto/encrypted_package.h"
#include "workbook/formats.h"
#include "workbook/xlsx/workbook.h"

namespace somvara {
namespace {

constexpr const char* kPackageStream = "EncryptedPackage";

ReadError CompoundDamage(const cfb::CompoundFileError& error, const ErrorPlace& place)
{
    if (error.kind() == cfb::DamageKind::Unreadable)
        return ReadError(ReadErrorKind::CannotOpen, cfb::DamageMessage(error.kind()), place);
    return ReadError(ReadErrorKind::DamagedPackage, error.what(), place);
}

std::unique_ptr<Workbook> OpenEncryptedPackage(const cfb::CompoundFile& file, const std::string& fileName,
                                               NumberFormat format, PackageLimits limits)
{
    const ErrorPlace place{fileName, {}, {}};
    std::string package;
    try {
        const auto info = file.FindStream("EncryptionInfo");
        if (!info)
            throw crypto::CryptoError(crypto::CryptoFault::Damaged, "no EncryptionInfo stream");
        package = crypto::DecryptPackage(file.ReadStream(*info), file.ReadStream(*file.FindStream(kPackageStream)));
    } catch (const crypto::CryptoError& e) {
        throw AsReadError(e, place);
    } catch (const cfb::CompoundFileError& e) {
        throw CompoundDamage(e, place);
    }
    // a second reader shares the decrypted package rather than derive the key again
    return OpenXlsxWorkbookFromMemory(std::make_shared<const std::string>(std::move(package)), fileName, format,
                                      limits);
}

}  // namespace

std::unique_ptr<Workbook> OpenCompoundWorkbook(std::shared_ptr<const ReadOnlyFile> opened,
                                               const std::filesystem::path& path, NumberFormat format,
                                               std::stop_token stop)
{
    std::optional<cfb::CompoundFile> file;
    try {
        file.emplace(cfb::CompoundFile::Open(opened, path.string()));
    } catch (const cfb::CompoundFileError&) {
        return OpenXlsWorkbook(opened, path, format, stop);  // which words the damage as for any .xls
    }
    // the compound document is read once: the workbook goes on from the one opened here
    if (!file->FindStream(kPackageStream))
        return OpenXlsWorkbook(*file, std::move(opened), path, format, std::move(stop));
    return OpenEncryptedPackage(*file, path.string(), format, {});
}

std::unique_ptr<Workbook> OpenEncryptedXlsxFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                                      NumberFormat format, PackageLimits limits)
{
    std::optional<cfb::CompoundFile> file;
    try {
        file.emplace(cfb::CompoundFile::FromMemory(bytes));
    } catch (const cfb::CompoundFileError& e) {
        throw CompoundDamage(e, ErrorPlace{fileName, {}, {}});
    }
    if (!file->FindStream(kPackageStream))
        throw AsReadError(crypto::CryptoError(crypto::CryptoFault::Damaged, "no EncryptedPackage stream"),
                          ErrorPlace{fileName, {}, {}});
    return OpenEncryptedPackage(*file, fileName, format, limits);
}

}  // namespace somvara
