#include "workbook/package/zip_directory_check.h"

#include <algorithm>
#include <vector>

namespace somvara {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kEntrySignature = 0x02014B50;
constexpr std::uint16_t kZip64Field = 0x0001;
constexpr std::uint32_t kZip64Mark = 0xFFFFFFFF;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kEntryBytes = 46;

std::uint32_t U16(const std::vector<char>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

std::uint32_t U32(const std::vector<char>& bytes, std::size_t at)
{
    return U16(bytes, at) | (U16(bytes, at + 2) << 16);
}

bool HasZip64Field(const std::vector<char>& bytes, std::size_t at, std::size_t length)
{
    for (std::size_t end = at + length; at + 4 <= end; at += 4 + U16(bytes, at + 2))
        if (U16(bytes, at) == kZip64Field)
            return true;
    return false;
}

}  // namespace

std::optional<ZipEntryDamage> FindDamagedZipEntry(std::uint64_t size, const ZipByteReader& read)
{
    // the end record is in the last 22 bytes plus a comment of at most 65535
    const std::size_t tailBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndBytes + 0xFFFF));
    std::vector<char> tail(tailBytes);
    if (tailBytes < kEndBytes || !read(size - tailBytes, tailBytes, tail.data()))
        return std::nullopt;
    std::size_t end = tailBytes - kEndBytes + 1;
    do {
        --end;
    } while (end > 0 && U32(tail, end) != kEndSignature);
    if (U32(tail, end) != kEndSignature)
        return std::nullopt;
    const std::uint64_t directoryBytes = U32(tail, end + 12);
    const std::uint64_t directoryAt = U32(tail, end + 16);
    // a zip64 archive keeps its directory's place elsewhere; the library reads those itself
    if (directoryAt == kZip64Mark || directoryAt + directoryBytes > size)
        return std::nullopt;

    std::vector<char> directory(static_cast<std::size_t>(directoryBytes));
    if (!read(directoryAt, directory.size(), directory.data()))
        return std::nullopt;
    for (std::size_t at = 0; at + kEntryBytes <= directory.size() && U32(directory, at) == kEntrySignature;) {
        const std::size_t nameBytes = U16(directory, at + 28);
        const std::size_t fieldBytes = U16(directory, at + 30);
        const std::size_t commentBytes = U16(directory, at + 32);
        const std::size_t next = at + kEntryBytes + nameBytes + fieldBytes + commentBytes;
        if (next > directory.size())
            break;
        const bool marked = U32(directory, at + 20) == kZip64Mark || U32(directory, at + 24) == kZip64Mark ||
                            U32(directory, at + 42) == kZip64Mark;
        if (marked && !HasZip64Field(directory, at + kEntryBytes + nameBytes, fieldBytes))
            return ZipEntryDamage{std::string(directory.data() + at + kEntryBytes, nameBytes),
                                  "its size or offset reads 0xFFFFFFFF, the zip64 mark, but it has no zip64 field"};
        at = next;
    }
    return std::nullopt;
}

}  // namespace somvara
