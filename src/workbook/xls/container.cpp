/*
 * Finds the workbook stream of an .xls file and hands it on as plain readable bytes, whether it
 * came from a path, an open file, memory or a bare stream. The factory functions open a compound
 * document where there is one, OpenWorkbookStream picks the stream in it, and Decrypted passes
 * that stream through or replaces it by a decrypted copy in memory. Readers behind XlsStream
 * therefore need to know nothing of compound documents or encryption. Errors of the compound
 * document layer are turned into XlsCorrupt on the way out.
 */
#include "workbook/xls/container.h"

#include <algorithm>
#include <array>
#include <vector>

#include "workbook/cfb/compound_file.h"
#include "workbook/crypto/biff_encryption.h"
#include "workbook/crypto/crypto_error.h"
#include "workbook/decryption_error.h"
#include "workbook/xls/records.h"

namespace somvara {
namespace {

// Failing to read the file at all is told apart from damage inside it: the first becomes
// CannotOpen with a general message, the rest keep their own text as DamagedPackage.
XlsCorrupt Damaged(const cfb::CompoundFileError& error)
{
    if (error.kind() == cfb::DamageKind::Unreadable)
        return XlsCorrupt(cfb::DamageMessage(error.kind()), ReadErrorKind::CannotOpen);
    return XlsCorrupt(error.what(), ReadErrorKind::DamagedPackage);
}

// A compound document of another program, or of none we know
ReadError NoWorkbook(const cfb::CompoundFile& file)
{
    if (file.FindStream("WordDocument"))
        return ReadError(FileFormat::OfficeDocument, "Word");
    if (file.FindStream("PowerPoint Document"))
        return ReadError(FileFormat::OfficeDocument, "PowerPoint");
    return ReadError(FileFormat::Unknown, "a compound document without a workbook stream");
}

class CompoundStream final : public XlsStream {
public:
    explicit CompoundStream(cfb::StreamReader reader) : reader_(std::move(reader)) {}

    std::uint64_t Size() const override { return reader_.Size(); }

    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        // Reads come long after the factory functions have left their own try blocks, so errors of
        // the compound document have to be translated here as well.
        try {
            reader_.Seek(offset);
            // A short read is an error, since callers take `out` to be filled completely.
            if (reader_.Read(out) != out.size())
                throw XlsCorrupt("the workbook stream cannot be read", ReadErrorKind::DamagedPackage);
        } catch (const cfb::CompoundFileError& e) {
            throw Damaged(e);
        }
    }

private:
    cfb::StreamReader reader_;
};

// Owns its bytes: the span constructor copies them, so the caller's memory may go away afterwards,
// while the vector one takes them over.
class MemoryStream final : public XlsStream {
public:
    explicit MemoryStream(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t Size() const override { return bytes_.size(); }

    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        // Subtracting after the first test avoids the sum offset + size, which could wrap around.
        // With 10 bytes, offset 8 and 4 wanted, 4 > 2 throws.
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
            throw XlsCorrupt("the workbook stream cannot be read", ReadErrorKind::DamagedPackage);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

std::unique_ptr<XlsStream> OpenWorkbookStream(const cfb::CompoundFile& file)
{
    // a password-protected .xlsx is a compound document holding the encrypted package
    if (file.FindStream("EncryptionInfo") || file.FindStream("EncryptedPackage"))
        throw XlsCorrupt("an encrypted package", ReadErrorKind::PasswordProtected);
    // some writers name a BIFF8 stream "Book"; its first record tells the version
    auto stream = file.FindStream("Workbook");
    if (!stream)
        stream = file.FindStream("Book");
    if (!stream)
        throw XlsCorrupt(NoWorkbook(file));
    return std::make_unique<CompoundStream>(file.OpenStream(*stream));
}

// A BIFF8 stream whose BOF is followed by FILEPASS is encrypted: it is decrypted
// whole into memory when the default password opens it. Other streams pass as they are.
std::unique_ptr<XlsStream> Decrypted(std::unique_ptr<XlsStream> stream)
{
    constexpr std::uint16_t kFilePass = 0x002F;
    constexpr std::uint16_t kBiff8 = 0x0600;
    const std::uint64_t size = stream->Size();
    std::array<std::uint8_t, 6> bof{};
    if (size < bof.size())
        return stream;
    stream->ReadAt(0, bof);
    // The record after the BOF starts behind its 4-byte header and its body, whose length is in
    // bytes 2 and 3: a 16-byte body puts it at 20.
    const std::uint64_t filePass = 4 + std::uint64_t{ReadU16(bof, 2)};
    if (ReadU16(bof, 0) != biff::kBof || ReadU16(bof, 4) != kBiff8 || filePass + 4 > size)
        return stream;
    std::array<std::uint8_t, 4> header{};
    stream->ReadAt(filePass, header);
    if (ReadU16(header, 0) != kFilePass)
        return stream;

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    stream->ReadAt(0, bytes);
    const std::uint64_t bodyAt = filePass + 4;
    // The length is cut to what the stream holds, because subspan must not be asked for more than
    // there is.
    const std::uint64_t bodyLength = std::min<std::uint64_t>(ReadU16(header, 2), size - bodyAt);
    try {
        auto cipher = crypto::BiffCipherFromFilePass(std::span(bytes).subspan(bodyAt, bodyLength));
        // Decryption starts behind FILEPASS and works in the same buffer. The FILEPASS record
        // stays where it is, and ReadXlsGlobals passes over it because it directly follows the
        // BOF.
        crypto::DecryptBiffRecords(bytes, bodyAt + bodyLength, cipher);
    } catch (const crypto::CryptoError& e) {
        throw XlsCorrupt(AsReadError(e));
    }
    return std::make_unique<MemoryStream>(std::move(bytes));
}

}  // namespace

XlsContainer XlsContainer::FromFile(const std::filesystem::path& path)
{
    try {
        return FromCompoundFile(cfb::CompoundFile::Open(path));
    } catch (const cfb::CompoundFileError& e) {
        throw Damaged(e);
    }
}

XlsContainer XlsContainer::FromFile(std::shared_ptr<const ReadOnlyFile> file, const std::string& name)
{
    try {
        return FromCompoundFile(cfb::CompoundFile::Open(std::move(file), name));
    } catch (const cfb::CompoundFileError& e) {
        throw Damaged(e);
    }
}

XlsContainer XlsContainer::FromCompoundFile(const cfb::CompoundFile& file)
{
    try {
        return XlsContainer(Decrypted(OpenWorkbookStream(file)));
    } catch (const cfb::CompoundFileError& e) {
        throw Damaged(e);
    }
}

XlsContainer XlsContainer::FromMemory(std::span<const std::uint8_t> bytes)
{
    try {
        return XlsContainer(Decrypted(OpenWorkbookStream(cfb::CompoundFile::FromMemory(bytes))));
    } catch (const cfb::CompoundFileError& e) {
        throw Damaged(e);
    }
}

XlsContainer XlsContainer::FromStreamBytes(std::span<const std::uint8_t> bytes)
{
    // Without a compound document there are no stream names to look up, but the FILEPASS check
    // still applies.
    return XlsContainer(Decrypted(std::make_unique<MemoryStream>(bytes)));
}

}  // namespace somvara
