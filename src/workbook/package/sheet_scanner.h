#pragma once

#include <expat.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace somvara {

// A pull scanner for the markup of sheet parts, much faster than a general parser on
// their narrow shape: elements, attributes in either quoting, text with the five named
// and the numeric character references, CDATA, comments and processing instructions.
// It knows no DTD. Names and attributes come as expat gives them (prefixes kept, values
// decoded and their white space normalized), text in pieces with line ends as "\n".
// Anything it does not read gives Error; the bytes stay in its buffer from the first
// one until Compact(), so that the part can be handed to expat whole.
class SheetScanner {
public:
    // Skipped (a comment, a processing instruction) is never given by Next().
    enum class Token : std::uint8_t { StartTag, EmptyTag, EndTag, Text, NeedMore, End, Error, Skipped };

    SheetScanner();

    // Empties the buffer and starts a new part.
    void Reset();

    // Room for `size` more bytes at the end of the buffer; Append tells how many came,
    // none meaning the part ended.
    char* Space(std::size_t size);
    void Append(std::size_t got);
    // Drops the bytes already scanned, which ends the names and text given so far.
    void Compact();

    // Scans the next token. With `strict`, names outside ASCII give Error too, so that
    // expat decides on them. Inline, as it comes once a token: the tags and text inside the
    // root are told apart here, the rest is NextAtEdge's.
    Token Next(bool strict = false)
    {
        for (;;) {
            tokenAt_ = at_;
            Token token = Token::Skipped;
            if (at_ == end_ || inCdata_ || depth_ == 0) {
                token = NextAtEdge(strict);
            } else if (buffer_[at_] != '<') {
                token = CharData();
            } else if (buffer_[at_ + 1] == '/') {
                if (CloseByStoredName(strict))
                    return Token::EndTag;
                token = ReadEndTag(strict);
            } else {
                token = strict ? PlainStartTag<true>() : PlainStartTag<false>();
                if (token == Token::Skipped)
                    token = Markup(strict);
            }
            if (token != Token::Skipped)
                return token;
        }
    }

    // Checks the tokens that start in the first `upTo` bytes buffered (to the last whole
    // token) without giving any; false also when the root element has not begun in them.
    bool Check(std::size_t upTo);

    // Of the last tag: the name, and the attributes as name, value, ..., nullptr.
    const char* name() const { return name_; }
    const char** attributes() { return attributes_.data(); }
    // Of the last text piece.
    const char* text() const { return text_; }
    int textLength() const { return textLength_; }
    XML_Error error() const { return error_; }
    // Elements open after the last token.
    int depth() const { return depth_; }

    // The line of the last token, or of the fault after Error.
    int line();
    // Bytes of a token begun but not yet whole.
    std::size_t pendingBytes() const { return end_ - at_; }
    bool ended() const { return ended_; }
    const char* buffered() const { return buffer_.data(); }
    std::size_t bufferedBytes() const { return end_; }

private:
    Token Fail(XML_Error error, std::size_t at);
    // the end of the buffered bytes, a CDATA section, and what stands outside the root
    Token NextAtEdge(bool strict);
    Token Markup(bool strict);
    Token StartTag(bool strict);
    // one for each, as every start tag comes here
    template <bool strict>
    Token PlainStartTag();
    Token EndTag(bool strict);
    Token ReadEndTag(bool strict);
    Token Skip(const char* close, std::size_t from, bool comment);
    // one loop for each, as text is read byte by byte
    template <bool cdata>
    std::size_t TextRunEnd() const;
    Token GiveText(const char* text, std::size_t length, std::size_t next);
    Token LineEnd(std::size_t p);
    Token BadTextByte(std::size_t p);
    Token CharData();
    Token CdataText();
    Token Reference(std::size_t at, std::string& out, std::size_t& next);
    Token Prolog();
    bool ReadName(std::size_t& at, bool strict, bool& more) const;
    // Most end tags close the open element by its very name: the stored name was read as
    // a name before, so only its end needs a look (strictly, only a name in ASCII).
    bool CloseByStoredName(bool strict)
    {
        if (depth_ == 0)
            return false;
        const char* b = buffer_.data() + at_ + 2;
        const std::size_t top = openAt_[static_cast<std::size_t>(depth_ - 1)];
        const std::size_t length = openSize_ - top - 1;
        if (end_ - at_ - 2 <= length || b[length] != '>' || !SameName(open_.data() + top, b, length, strict))
            return false;
        name_ = open_.data() + top;
        openSize_ = top;
        --depth_;
        at_ += length + 3;
        return true;
    }
    // Whether the `length` bytes at a and b are the same (strictly, and in ASCII). Both may
    // be read a word past them: the buffer and the stored names keep that much room.
    static bool SameName(const char* a, const char* b, std::size_t length, bool strict)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (length <= 8) {
                std::uint64_t x = 0;
                std::uint64_t y = 0;
                std::memcpy(&x, a, 8);
                std::memcpy(&y, b, 8);
                const std::uint64_t mask = length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
                return ((x ^ y) & mask) == 0 && (!strict || (x & mask & 0x8080808080808080) == 0);
            }
        }
        for (std::size_t i = 0; i < length; ++i)
            if (a[i] != b[i] || (strict && (a[i] & 0x80) != 0))
                return false;
        return true;
    }
    void GrowOpen(std::size_t size);
    // keeps the name of an element begun, for its end tag; inline as every start tag comes
    // here. The name stands in the buffer, which may be read a word past it.
    void Push(std::string_view name)
    {
        const std::size_t size = openSize_ + name.size() + 1;
        if (openBytes_ < size + kRoom || static_cast<std::size_t>(depth_) == openDepths_)
            GrowOpen(size + kRoom);
        char* to = open_.data() + openSize_;
        if (name.size() <= kRoom)
            std::memcpy(to, name.data(), kRoom);  // one move, no call
        else
            std::memcpy(to, name.data(), name.size());
        to[name.size()] = '\0';
        openAt_[static_cast<std::size_t>(depth_)] = openSize_;
        openSize_ = size;
        ++depth_;
    }
    void CountLines(std::size_t upTo);

    // bytes kept readable past the buffered ones and past the stored names, for word-wide
    // reads of short names
    static constexpr std::size_t kRoom = 8;
    // a tag of the common shape has at most this many attributes
    static constexpr std::size_t kMostPlainAttributes = 8;

    // a NUL stands after the buffered bytes, once any came: no table takes it for part of
    // a name, a value or text, so the scanning loops stop there without a bound
    std::vector<char> buffer_;
    std::size_t end_ = 0;
    bool ended_ = false;

    // scan position and the lines counted up to lineAt_
    std::size_t at_ = 0;
    std::size_t tokenAt_ = 0;
    std::size_t faultAt_ = 0;
    int depth_ = 0;
    bool rootSeen_ = false;
    bool inCdata_ = false;
    bool started_ = false;
    std::size_t declarationAt_ = 0;  // where an XML declaration may stand
    std::size_t lineAt_ = 0;
    int lines_ = 1;
    bool lastCr_ = false;

    // names of the open elements, each ended by a NUL, and where each starts (the first
    // depth_ entries)
    std::vector<char> open_;
    std::size_t openSize_ = 0;
    std::vector<std::size_t> openAt_;
    // the sizes of the two, kept apart as every start tag asks for them
    std::size_t openBytes_ = 0;
    std::size_t openDepths_ = 0;

    // the last tag: its name and attributes, ended by a NUL where they stand in the
    // buffer, or copied with a NUL when decoded
    struct Piece {
        std::size_t at;
        std::size_t length;
        bool copied;
    };
    std::vector<Piece> pieces_;
    std::string names_;
    const char* name_ = "";
    std::vector<const char*> attributes_;

    const char* text_ = nullptr;
    int textLength_ = 0;
    std::string decoded_;
    XML_Error error_ = XML_ERROR_NONE;
};

// Whether sheet parts are scanned; SOMVARA_XML_SCANNER=off leaves them to expat.
bool SheetScannerEnabled();

}  // namespace somvara
