/*
 * Searches the raw bytes of a zip archive for a directory entry that claims zip64 values without
 * supplying them. It scans backwards for the end record, loads the central directory that record
 * points to, and walks the entries until one is damaged. A structure it cannot follow ends the
 * search with no result, so an empty answer does not mean that the archive is intact.
 */
#include "workbook/package/zip_directory_check.h"

#include <algorithm>
#include <vector>

#include "workbook/cfb/little_endian.h"

namespace somvara {
namespace {

using Bytes = std::vector<std::uint8_t>;
using cfb::ReadU16;
using cfb::ReadU32;

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kEntrySignature = 0x02014B50;
constexpr std::uint16_t kZip64Field = 0x0001;
constexpr std::uint32_t kZip64Mark = 0xFFFFFFFF;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kEntryBytes = 46;

// Steps through extra fields, each a 2-byte id and a 2-byte length before its data: a length of 8
// moves `at` by 12. The caller must have checked that at + length stays within `bytes`.
bool HasZip64Field(const Bytes& bytes, std::size_t at, std::size_t length)
{
    for (std::size_t end = at + length; at + 4 <= end; at += 4 + std::size_t{ReadU16(bytes, at + 2)})
        if (ReadU16(bytes, at) == kZip64Field)
            return true;
    return false;
}

}  // namespace

std::optional<ZipEntryDamage> FindDamagedZipEntry(std::uint64_t size, const ZipByteReader& read)
{
    // the end record is in the last 22 bytes plus a comment of at most 65535
    const std::size_t tailBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndBytes + 0xFFFF));
    Bytes tail(tailBytes);
    if (tailBytes < kEndBytes || !read(size - tailBytes, tailBytes, reinterpret_cast<char*>(tail.data())))
        return std::nullopt;
    // Starts one past the last position where the record fits, because the loop steps back before
    // testing. A 100-byte tail gives 79, so the first test is at 78, and the match nearest the end
    // wins.
    std::size_t end = tailBytes - kEndBytes + 1;
    do {
        --end;
    } while (end > 0 && ReadU32(tail, end) != kEndSignature);
    if (ReadU32(tail, end) != kEndSignature)
        return std::nullopt;
    // Held in 64 bits so that adding the two 32-bit values cannot wrap before the comparison with
    // `size`.
    const std::uint64_t directoryBytes = ReadU32(tail, end + 12);
    const std::uint64_t directoryAt = ReadU32(tail, end + 16);
    // a zip64 archive keeps its directory's place elsewhere; the library reads those itself
    if (directoryAt == kZip64Mark || directoryAt + directoryBytes > size)
        return std::nullopt;

    Bytes directory(static_cast<std::size_t>(directoryBytes));
    if (!read(directoryAt, directory.size(), reinterpret_cast<char*>(directory.data())))
        return std::nullopt;
    for (std::size_t at = 0; at + kEntryBytes <= directory.size() && ReadU32(directory, at) == kEntrySignature;) {
        const std::size_t nameBytes = ReadU16(directory, at + 28);
        const std::size_t fieldBytes = ReadU16(directory, at + 30);
        const std::size_t commentBytes = ReadU16(directory, at + 32);
        // The name, extra fields and comment follow the 46-byte header: a 10-byte name with
        // nothing else puts the next entry at at + 56.
        const std::size_t next = at + kEntryBytes + nameBytes + fieldBytes + commentBytes;
        if (next > directory.size())
            break;
        // Compressed size, uncompressed size and local header offset: the mark in one of them is
        // enough to require the zip64 field.
        const bool marked = ReadU32(directory, at + 20) == kZip64Mark || ReadU32(directory, at + 24) == kZip64Mark ||
                            ReadU32(directory, at + 42) == kZip64Mark;
        if (marked && !HasZip64Field(directory, at + kEntryBytes + nameBytes, fieldBytes))
            return ZipEntryDamage{
                std::string(reinterpret_cast<const char*>(directory.data() + at + kEntryBytes), nameBytes),
                "its size or offset reads 0xFFFFFFFF, the zip64 mark, but it has no zip64 field"};
        at = next;
    }
    return std::nullopt;
}

}  // namespace somvara
