#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace somvara {

class XlsStream;

namespace biff {
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;
}  // namespace biff

// Walks the BIFF records of the workbook stream: a 4-byte header (type, length), then
// the body. The stream is read in large chunks; a body stays valid until the next Next().
class XlsRecordReader {
public:
    explicit XlsRecordReader(XlsStream& stream);

    std::uint64_t StreamSize() const { return size_; }

    // Positions the reader at a record header; throws XlsCorrupt beyond the stream.
    void Seek(std::uint64_t offset);

    // Reads the next record; false at the end of the stream.
    bool Next();
    // Makes the next Next() give the current record again.
    void Unread() { unread_ = true; }

    std::uint16_t Type() const { return type_; }
    std::uint64_t Offset() const { return offset_; }
    std::span<const std::uint8_t> Body() const { return {buffer_.data() + bodyAt_, length_}; }

private:
    // Makes `count` bytes from pos_ available in the buffer; false past the stream's end.
    bool Ensure(std::size_t count);

    XlsStream& stream_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferOffset_ = 0;  // stream offset of buffer_[0]
    std::size_t bufferFill_ = 0;
    std::size_t pos_ = 0;
    std::uint64_t offset_ = 0;
    std::uint16_t type_ = 0;
    std::size_t bodyAt_ = 0;
    std::size_t length_ = 0;
    bool unread_ = false;
    bool valid_ = false;
};

// The offset of the sheet's BOF record given the offset the workbook lists for it:
// that one, or a sheet's BOF shortly before it that ends there (some writers list the
// offset just past the BOF). Throws XlsCorrupt when there is none.
std::uint64_t FindSheetBof(XlsRecordReader& records, std::uint64_t listed);

// Reads a record body byte by byte, going on into the CONTINUE records after it:
// strings of the shared string table and of formula results may be split that way.
class XlsContinuedReader {
public:
    // Starts at `offset` of the current record of `records`.
    XlsContinuedReader(XlsRecordReader& records, std::size_t offset);

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    void Skip(std::uint64_t count);

    // The characters of a string (`cch` of them) as UTF-8; at every CONTINUE boundary
    // inside them a fresh option byte says whether the rest is compressed or UTF-16.
    std::string Chars(std::size_t cch, bool wide);

    // Whether the record and its CONTINUE records are all read.
    bool AtEnd();

private:
    bool Refill();
    void RequireMore();

    XlsRecordReader& records_;
    std::span<const std::uint8_t> data_;
    std::size_t pos_;
};

// Reads one Unicode string (count of `countBytes` bytes, option byte, rich-text and
// phonetic extras skipped) as UTF-8.
std::string ReadXlsString(XlsContinuedReader& reader, int countBytes);

std::uint16_t ReadU16(std::span<const std::uint8_t> body, std::size_t at);
std::uint32_t ReadU32(std::span<const std::uint8_t> body, std::size_t at);
double ReadDouble(std::span<const std::uint8_t> body, std::size_t at);

}  // namespace somvara
