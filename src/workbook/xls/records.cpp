/*
 * Cuts the workbook stream into BIFF records and turns their bodies into numbers and UTF-8
 * strings, checking lengths against the bytes really there. XlsRecordReader slides a buffer over
 * the stream and steps from header to header; XlsContinuedReader sits on top and joins a record
 * with the CONTINUE records behind it. Both share one position, so reading a long string moves the
 * record reader on. The first record that is no CONTINUE is given back with Unread, and the
 * caller's next Next() still sees it.
 */
#include "workbook/xls/records.h"

#include <utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

#include "workbook/xls/container.h"

namespace somvara {
namespace {

// the code points come checked or replaced: they are written as they are
void AppendUtf8(std::string& out, std::uint32_t c) { utf8::unchecked::append(c, std::back_inserter(out)); }

}  // namespace

std::uint16_t ReadU16(std::span<const std::uint8_t> body, std::size_t at)
{
    if (at + 2 > body.size())
        throw XlsCorrupt("a record is shorter than its contents");
    // Low byte first: the bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
}

std::uint32_t ReadU32(std::span<const std::uint8_t> body, std::size_t at)
{
    if (at + 4 > body.size())
        throw XlsCorrupt("a record is shorter than its contents");
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would land in
    // the sign bit.
    return static_cast<std::uint32_t>(body[at]) | (static_cast<std::uint32_t>(body[at + 1]) << 8) |
           (static_cast<std::uint32_t>(body[at + 2]) << 16) | (static_cast<std::uint32_t>(body[at + 3]) << 24);
}

double ReadDouble(std::span<const std::uint8_t> body, std::size_t at)
{
    // The low half comes first, and the two reads together check all eight bytes. 00 00 00 00 00
    // 00 F0 3F gives 1.0.
    const std::uint64_t bits = ReadU32(body, at) | (static_cast<std::uint64_t>(ReadU32(body, at + 4)) << 32);
    return std::bit_cast<double>(bits);
}

namespace {
constexpr std::size_t kChunk = 64 * 1024;
// The 4-byte header plus the longest body a 16-bit length can state. With this much on top of a
// chunk, a whole record fits into the buffer wherever it starts.
constexpr std::size_t kLongestRecord = 4 + 0xFFFF;
}  // namespace

XlsRecordReader::XlsRecordReader(XlsStream& stream)
    : stream_(stream),
      size_(stream.Size()),
      // a small stream is held whole; a record never runs past the stream
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kChunk + kLongestRecord)))
{
    Seek(0);
}

void XlsRecordReader::Seek(std::uint64_t offset)
{
    if (offset > size_)
        throw XlsCorrupt("a record position lies outside the workbook stream");
    // A pending Unread must not survive the jump, or Next() would answer with the record from
    // before it.
    unread_ = false;
    valid_ = false;
    // Inside the buffered part, its end included, only the position moves. Otherwise the buffer is
    // dropped and the next Ensure fills it, so Seek itself reads nothing.
    if (offset >= bufferOffset_ && offset <= bufferOffset_ + bufferFill_) {
        pos_ = static_cast<std::size_t>(offset - bufferOffset_);
        return;
    }
    bufferOffset_ = offset;
    bufferFill_ = 0;
    pos_ = 0;
}

bool XlsRecordReader::Ensure(std::size_t count)
{
    if (pos_ + count <= bufferFill_)
        return true;
    // The unread rest moves to the front to make room, which overwrites bodies handed out before.
    // Offset and fill change by the same amount, so their sum still marks where the stream goes
    // on: offset 0, fill 100, position 98 becomes offset 98, fill 2, and reading resumes at 100.
    std::memmove(buffer_.data(), buffer_.data() + pos_, bufferFill_ - pos_);
    bufferOffset_ += pos_;
    bufferFill_ -= pos_;
    pos_ = 0;
    const std::uint64_t streamLeft = size_ - (bufferOffset_ + bufferFill_);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - bufferFill_, streamLeft));
    if (bufferFill_ + want < count)
        return false;
    if (want > 0)
        stream_.ReadAt(bufferOffset_ + bufferFill_, std::span(buffer_).subspan(bufferFill_, want));
    // Counted only after ReadAt has succeeded, so a throw does not make unread bytes look filled.
    bufferFill_ += want;
    return true;
}

bool XlsRecordReader::Next()
{
    if (unread_) {
        unread_ = false;
        // Unread after a failed Next() gives false again, not an old record.
        return valid_;
    }
    valid_ = false;
    offset_ = bufferOffset_ + pos_;
    // Fewer than 4 bytes left count as the end of the stream; a body that does not fit is damage
    // and throws below.
    if (offset_ + 4 > size_ || !Ensure(4))
        return false;
    const std::uint8_t* header = buffer_.data() + pos_;
    type_ = static_cast<std::uint16_t>(header[0] | (header[1] << 8));
    length_ = static_cast<std::size_t>(header[2] | (header[3] << 8));
    if (offset_ + 4 + length_ > size_ || !Ensure(4 + length_))
        throw XlsCorrupt("a record runs past the end of the workbook stream");
    // Taken from pos_ only now, because the second Ensure may have shifted the buffer. `header`
    // may point at other bytes by then, which is why type and length were copied first.
    bodyAt_ = pos_ + 4;
    pos_ += 4 + length_;
    valid_ = true;
    return true;
}

std::uint64_t FindSheetBof(XlsRecordReader& records, std::uint64_t listed)
{
    records.Seek(listed);
    try {
        if (records.Next() && records.Type() == biff::kBof)
            return listed;
    } catch (const XlsCorrupt&) {
        // not a record there: look before it
    }
    // a BOF body is 16 bytes in BIFF8; looking a little further back costs nothing
    constexpr std::uint64_t kLookBack = 256;
    std::optional<std::uint64_t> found;
    // Record boundaries before `listed` are unknown, so each byte position is tried as a header,
    // and the match closest to `listed` wins. With 1020 listed, a BOF at 1000 with a 16-byte body
    // fits: 1000 + 4 + 16 = 1020. The reader is left wherever the search ended, so callers have to
    // seek.
    for (std::uint64_t at = listed > kLookBack ? listed - kLookBack : 0; at < listed; ++at) {
        records.Seek(at);
        try {
            if (!records.Next())
                break;
        } catch (const XlsCorrupt&) {
            // Bytes that are no header often claim a length past the stream; that rules out this
            // position only.
            continue;
        }
        // a sheet's BOF (not the workbook's own) that ends right where the listed offset is
        constexpr std::uint16_t kGlobalsKind = 0x0005;
        const auto body = records.Body();
        if (records.Type() == biff::kBof && at + 4 + body.size() == listed && body.size() >= 4 &&
            ReadU16(body, 2) != kGlobalsKind)
            found = at;
    }
    if (!found)
        throw XlsCorrupt("the sheet does not start where the workbook says");
    return *found;
}

XlsContinuedReader::XlsContinuedReader(XlsRecordReader& records, std::size_t offset)
    : records_(records), data_(records.Body()), pos_(std::min(offset, data_.size()))
{
}

bool XlsContinuedReader::Refill()
{
    // A loop, because a CONTINUE record may be empty. At the end, asking again gives the same
    // answer: the record given back is met and given back once more.
    while (pos_ == data_.size()) {
        if (!records_.Next())
            return false;
        if (records_.Type() != biff::kContinue) {
            records_.Unread();
            return false;
        }
        data_ = records_.Body();
        pos_ = 0;
    }
    return true;
}

void XlsContinuedReader::RequireMore()
{
    if (!Refill())
        throw XlsCorrupt("a string runs past the end of its record");
}

bool XlsContinuedReader::AtEnd() { return !Refill(); }

std::uint8_t XlsContinuedReader::U8()
{
    RequireMore();
    return data_[pos_++];
}

std::uint16_t XlsContinuedReader::U16()
{
    // Read in a statement of its own, since the order in which operands of | are evaluated is not
    // fixed.
    const std::uint16_t low = U8();
    return static_cast<std::uint16_t>(low | (U8() << 8));
}

std::uint32_t XlsContinuedReader::U32()
{
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
}

void XlsContinuedReader::Skip(std::uint64_t count)
{
    // Counts plain bytes across CONTINUE records; unlike in Chars, no option byte is taken at a
    // boundary.
    while (count > 0) {
        RequireMore();
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, data_.size() - pos_));
        pos_ += step;
        count -= step;
    }
}

std::string XlsContinuedReader::Chars(std::size_t cch, bool wide)
{
    std::string text;
    text.reserve(cch);
    // Kept outside the loop, because the two halves of a surrogate pair may lie in different
    // records. D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600.
    char16_t pendingHigh = 0;
    auto put = [&](char16_t unit) {
        if (pendingHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                AppendUtf8(text, 0x10000 + ((char32_t{pendingHigh} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
                pendingHigh = 0;
                return;
            }
            // The high half had no partner and is replaced; the present unit is still handled
            // below.
            AppendUtf8(text, 0xFFFD);
            pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            pendingHigh = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            AppendUtf8(text, 0xFFFD);
        else
            AppendUtf8(text, unit);
    };
    while (cch > 0) {
        if (pos_ == data_.size()) {
            RequireMore();
            // The option byte is not one of the `cch` characters. The loop starts over after it,
            // as the record may hold nothing else.
            wide = (data_[pos_++] & 0x01) != 0;
            continue;
        }
        const std::size_t width = wide ? 2 : 1;
        // Whole characters only: one byte left over in a UTF-16 part gives 0 and is refused.
        const std::size_t available = std::min(cch, (data_.size() - pos_) / width);
        if (available == 0)
            throw XlsCorrupt("a string character is split between records");
        for (std::size_t i = 0; i < available; ++i) {
            const std::uint8_t* at = data_.data() + pos_ + i * width;
            put(wide ? static_cast<char16_t>(at[0] | (at[1] << 8)) : static_cast<char16_t>(at[0]));
        }
        pos_ += available * width;
        cch -= available;
    }
    if (pendingHigh)
        AppendUtf8(text, 0xFFFD);
    return text;
}

std::string ReadXlsString(XlsContinuedReader& reader, int countBytes)
{
    const std::size_t cch = countBytes == 1 ? reader.U8() : reader.U16();
    const std::uint8_t options = reader.U8();
    // The sizes of the extras stand before the characters, the extras themselves behind them. They
    // must be skipped for the reader to stand at the next string: 2 runs and 10 phonetic bytes
    // make 4 * 2 + 10 = 18.
    const std::uint16_t runs = (options & 0x08) ? reader.U16() : 0;
    const std::uint32_t phonetic = (options & 0x04) ? reader.U32() : 0;
    std::string text = reader.Chars(cch, (options & 0x01) != 0);
    reader.Skip(4ull * runs + phonetic);
    return text;
}

}  // namespace somvara
