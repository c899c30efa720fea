/*
 * Splits the XML of a sheet into start tags, end tags and text, taking it in chunks and reporting
 * faults with expat's error codes. Bytes are written where Space points, Append tells how many
 * came, and tokens are then read until one is NeedMore; Compact drops what has been read. Names
 * and values are given as C strings, standing in the buffer where possible and cut there by a NUL,
 * and otherwise copied. The NUL kept after the buffered bytes stops the unbounded loops. Check
 * reads tokens ahead on trial and puts the scanner back.
 */
#include "workbook/package/sheet_scanner.h"

#include <utf8.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace somvara {
namespace {

// What a byte asks of the loops below: kPlain passes at once, kSpecial depends on the place, kBad
// is refused, and kHigh goes to Utf8Length.
enum Class : std::uint8_t { kPlain, kSpecial, kBad, kHigh };

// text: markup, references, line ends and "]]>" need a closer look; control characters are not XML
constexpr std::array<std::uint8_t, 256> kTextClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // NUL, being below 0x20, comes out as kBad, which ends a run at the terminator. A ']' is
        // ordinary text but stops the run, because "]]>" may start there.
        std::uint8_t kind = kPlain;
        if (c >= 0x80)
            kind = kHigh;
        else if (c == '\t' || c == '\n')
            kind = kPlain;
        else if (c < 0x20)
            kind = c == '\r' ? kSpecial : kBad;
        else if (c == '<' || c == '&' || c == ']')
            kind = kSpecial;
        table[static_cast<std::size_t>(c)] = kind;
    }
    return table;
}();

// attribute values: white space turns into spaces, quotes may end the value
constexpr std::array<std::uint8_t, 256> kValueClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t kind = kPlain;
        // Unlike in text, tab and line feed stop the run, since they must become spaces. '>' and
        // ']' are plain: both may stand in a value.
        const bool special = c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '&' || c == '"' || c == '\'';
        if (c >= 0x80)
            kind = kHigh;
        else if (special)
            kind = kSpecial;
        else if (c < 0x20)
            kind = kBad;
        table[static_cast<std::size_t>(c)] = kind;
    }
    return table;
}();

// NUL is no white space, so loops over this stop at the terminator without a bound.
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the run of plain bytes (of class 0 in `table`) from q ends, four a step: text and values
// are read byte by byte. A byte is read only after a plain one, and the NUL after the buffered
// bytes is plain in no table, so no bound is needed.
std::size_t PlainRunEnd(const unsigned char* b, std::size_t p, const std::array<std::uint8_t, 256>& table)
{
    for (;;) {
        if (table[b[p]] != kPlain)
            return p;
        if (table[b[p + 1]] != kPlain)
            return p + 1;
        if (table[b[p + 2]] != kPlain)
            return p + 2;
        if (table[b[p + 3]] != kPlain)
            return p + 3;
        p += 4;
    }
}
// Two bits, as a name's first byte is held to a stricter rule: letters, '_' and ':' get both,
// digits, '-' and '.' the second alone, so "a1" is a name and "1a" is not.
constexpr std::uint8_t kNameStartBit = 1;
constexpr std::uint8_t kNameBit = 2;

// names in ASCII; with `high`, any byte from 0x80 up may stand in a name too, else
// such names are left to expat while that is still possible
constexpr std::array<std::uint8_t, 256> NameClass(bool high)
{
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (high && c >= 0x80);
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>((letter ? kNameStartBit | kNameBit : 0) | (other ? kNameBit : 0));
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> kStrictNameClass = NameClass(false);
constexpr std::array<std::uint8_t, 256> kNameClass = NameClass(true);

bool Continues(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 character at p as expat accepts it: 0 when it is not one,
// -1 when the bytes end inside one.
int Utf8Length(const unsigned char* p, std::size_t available)
{
    const unsigned char lead = p[0];
    int length = 0;
    // Bounds of the second byte, narrowed for the leads where the full range would let through an
    // overlong form (E0, F0), a surrogate (ED) or a value above U+10FFFF (F4). Leads C0 and C1 are
    // refused outright, as they could only start overlong forms.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Bytes that are there are judged before missing ones are waited for: E2 82 alone gives
        // -1, but E2 41 gives 0 at once.
        if (static_cast<std::size_t>(i) >= available)
            return -1;
        const unsigned char c = p[i];
        if (i == 1 ? c < low || c > high : !Continues(c))
            return 0;
    }
    // U+FFFE and U+FFFF are not characters
    if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
        return 0;
    return length;
}

// Used for numeric references, which can spell out numbers that are no character: NUL, surrogates,
// U+FFFE, U+FFFF and the 0x110000 that Reference caps at are refused here.
bool IsXmlCharacter(std::uint32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// the code points come checked or replaced: they are written as they are
void AppendUtf8(std::string& out, std::uint32_t c) { utf8::unchecked::append(c, std::back_inserter(out)); }

// `lower` must be in lower case, since only `text` has the case bit set: 'U' (0x55) becomes 'u'
// (0x75), while '-' and '8' carry that bit already.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != lower[i])
            return false;
    return true;
}

// What follows "<?xml" in the declaration: version 1.0, UTF-8 if an encoding is named.
bool ReadsAsDeclaration(std::string_view rest)
{
    std::size_t p = 0;
    const auto space = [&] {
        const std::size_t from = p;
        while (p < rest.size() && IsSpace(static_cast<unsigned char>(rest[p])))
            ++p;
        return p > from;
    };
    // name = "value"; false when it is not there, or is there but misspelt
    const auto pseudo = [&](std::string_view name, std::string_view& value, bool& bad) {
        if (!rest.substr(p).starts_with(name))
            return false;
        p += name.size();
        space();
        // Set once the name has matched, so that a pseudo-attribute broken off halfway is told
        // from one that is absent; the final return refuses the former.
        bad = true;
        if (p >= rest.size() || rest[p] != '=')
            return false;
        ++p;
        space();
        if (p >= rest.size() || (rest[p] != '"' && rest[p] != '\''))
            return false;
        const char quote = rest[p++];
        const std::size_t close = rest.find(quote, p);
        if (close == std::string_view::npos)
            return false;
        value = rest.substr(p, close - p);
        p = close + 1;
        bad = false;
        return true;
    };
    std::string_view value;
    bool bad = false;
    if (!space() || !pseudo("version", value, bad) || value != "1.0")
        return false;
    // The order version, encoding, standalone is fixed and white space must part them: whatever is
    // out of place stays unread, leaving p short of the end and the result false.
    bool spaced = space();
    if (spaced && pseudo("encoding", value, bad)) {
        if (!EqualsIgnoringCase(value, "utf-8"))
            return false;
        spaced = space();
    }
    if (spaced && pseudo("standalone", value, bad)) {
        if (value != "yes" && value != "no")
            return false;
        space();
    }
    return !bad && p == rest.size();
}

}  // namespace

SheetScanner::SheetScanner() { Reset(); }

// Puts the scanner before a new document. The buffer and the stack of open names keep their memory
// and are merely counted as empty.
void SheetScanner::Reset()
{
    end_ = 0;
    ended_ = false;
    at_ = tokenAt_ = faultAt_ = 0;
    depth_ = 0;
    rootSeen_ = inCdata_ = started_ = false;
    declarationAt_ = 0;
    lineAt_ = 0;
    lines_ = 1;
    lastCr_ = false;
    openSize_ = 0;
    names_.clear();
    pieces_.clear();
    // Sized so that PlainStartTag can write without growing it: a name and a value for each
    // attribute and a closing null.
    attributes_.assign(2 * kMostPlainAttributes + 1, nullptr);
    name_ = "";
    error_ = XML_ERROR_NONE;
}

// Gives the place for the next `size` bytes; Append must follow with the number really written.
// Growing may move the buffer, so pointers given out earlier may not outlast this call, while
// positions, kept as offsets, do.
char* SheetScanner::Space(std::size_t size)
{
    // room for a chunk and a token begun before it: a long token grows the buffer by
    // doubling, a chunk alone does not
    if (buffer_.size() < end_ + size + 1 + kRoom) {
        // With 1,000,000 bytes of an unfinished token held, another 1,000,000 are added beyond
        // what is needed; with an empty buffer the extra is 4096.
        const std::size_t room = end_ + size + 1 + kRoom + std::max<std::size_t>(4096, end_);
        buffer_.reserve(room);
        buffer_.resize(room);
    }
    return buffer_.data() + end_;
}

// The terminator must be rewritten at the new end, as the scanning loops rely on it. A `got` of 0
// marks the end of the input, so it must not be passed for a chunk that is merely late.
void SheetScanner::Append(std::size_t got)
{
    end_ += got;
    buffer_[end_] = '\0';
    if (got == 0)
        ended_ = true;
}

// Drops the bytes before at_. Their lines are counted first, since they cannot be looked at
// afterwards, and the kept positions move to the new start. Pointers into the buffer given out
// before no longer point at their names or texts.
void SheetScanner::Compact()
{
    CountLines(at_);
    if (buffer_.empty())
        return;
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    buffer_[end_] = '\0';
    declarationAt_ = SIZE_MAX;
    lineAt_ = tokenAt_ = faultAt_ = at_ = 0;
}

// Counts on from lineAt_, so a byte is counted once and a position already passed changes nothing.
void SheetScanner::CountLines(std::size_t upTo)
{
    if (upTo <= lineAt_)
        return;
    const char* from = buffer_.data() + lineAt_;
    const std::size_t size = upTo - lineAt_;
    lineAt_ = upTo;
    if (std::memchr(from, '\r', size) == nullptr) {
        // "\r\n" counts once, also when its halves were counted apart
        const char* p = from;
        const char* end = from + size;
        // The "\n" here is the second half of a line end whose "\r" closed the range counted
        // before, and was counted then.
        if (lastCr_ && *p == '\n')
            ++p;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
            ++lines_;
            ++p;
        }
        lastCr_ = false;
        return;
    }
    // "\r\n\n" counts 2: the "\r" counts, the "\n" after it does not, the last one does.
    for (std::size_t i = 0; i < size; ++i) {
        const char c = from[i];
        if (c == '\r' || (c == '\n' && !lastCr_))
            ++lines_;
        lastCr_ = c == '\r';
    }
}

int SheetScanner::line()
{
    CountLines(error_ != XML_ERROR_NONE ? faultAt_ : tokenAt_);
    return lines_;
}

SheetScanner::Token SheetScanner::Fail(XML_Error error, std::size_t at)
{
    error_ = error;
    // Lines already counted are not taken back, so the fault is put no earlier than lineAt_.
    faultAt_ = std::max(at, lineAt_);
    return Token::Error;
}

// Reads the tokens up to `upTo` on trial and then puts the scanner back, telling whether they were
// free of errors and the root element has been seen. Running out of bytes on the way is no
// failure.
bool SheetScanner::Check(std::size_t upTo)
{
    const std::size_t at = at_;
    const int depth = depth_;
    const bool rootSeen = rootSeen_;
    const bool inCdata = inCdata_;
    const bool started = started_;
    // The names themselves are copied, as start tags on trial may write over those of elements
    // that the trial has closed.
    const std::vector<char> open(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(openSize_));
    const std::vector<std::size_t> openAt = openAt_;
    Token token = Token::Text;
    do
        token = Next(true);
    while (at_ < upTo && token != Token::NeedMore && token != Token::End && token != Token::Error);
    const bool good = token != Token::Error && rootSeen_;
    at_ = tokenAt_ = at;
    depth_ = depth;
    rootSeen_ = rootSeen;
    inCdata_ = inCdata;
    started_ = started;
    std::copy(open.begin(), open.end(), open_.begin());
    openSize_ = open.size();
    openAt_ = openAt;
    // Follows the size of openAt_, which may have grown on trial and is now back to its old
    // length.
    openDepths_ = openAt_.size();
    error_ = XML_ERROR_NONE;
    return good;
}

SheetScanner::Token SheetScanner::NextAtEdge(bool strict)
{
    if (at_ == end_) {
        if (!ended_)
            return Token::NeedMore;
        // The input may end only after a root element that has been closed.
        if (depth_ != 0 || !rootSeen_)
            return Fail(XML_ERROR_NO_ELEMENTS, at_);
        return Token::End;
    }
    if (inCdata_)
        return CdataText();
    const Token token = Prolog();
    // Markup is read at once only if Prolog moved nothing. After a byte order mark or white space
    // Skipped goes back first, so that the '<' can begin a token of its own.
    if (token == Token::Skipped && at_ == tokenAt_ && at_ < end_ && buffer_[at_] == '<')
        return Markup(strict);
    return token;
}

// Outside the root element only markup and white space may stand. The first call looks for a byte
// order mark and notes the place right after it, where a declaration may begin; white space before
// "<?xml" therefore makes it misplaced.
SheetScanner::Token SheetScanner::Prolog()
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    std::size_t p = at_;
    if (!started_) {
        // a byte order mark, which only UTF-8 may have here
        if (b[p] == 0xEF) {
            if (end_ - p < 3)
                return ended_ ? Fail(XML_ERROR_INVALID_TOKEN, p) : Token::NeedMore;
            if (b[p + 1] != 0xBB || b[p + 2] != 0xBF)
                return Fail(XML_ERROR_INVALID_TOKEN, p);
            p += 3;
        }
        started_ = true;
        declarationAt_ = p;
        at_ = p;
        return Token::Skipped;
    }
    while (IsSpace(b[p]))
        ++p;
    at_ = p;
    if (p == end_ || b[p] == '<')
        return Token::Skipped;
    return Fail(rootSeen_ ? XML_ERROR_JUNK_AFTER_DOC_ELEMENT : XML_ERROR_INVALID_TOKEN, p);
}

// Chooses by the character after '<'. Nothing is consumed until the kind is known, so a NeedMore
// leaves the markup to be read again from its start.
SheetScanner::Token SheetScanner::Markup(bool strict)
{
    const std::size_t p = at_ + 1;
    if (p == end_)
        return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, at_) : Token::NeedMore;
    const char c = buffer_[p];
    if (c == '/')
        return EndTag(strict);
    if (c == '?')
        return Skip("?>", p + 1, false);
    if (c == '!') {
        const std::string_view rest(buffer_.data() + p, end_ - p);
        constexpr std::string_view kComment = "!--";
        constexpr std::string_view kCdata = "![CDATA[";
        const bool isComment = rest.size() > 1 && rest[1] == '-';
        const std::string_view opening = isComment ? kComment : kCdata;
        // "<![CD" may still become a CDATA section and waits for more; "<!DOCTYPE" matches neither
        // opening and fails.
        if (rest.size() < opening.size() && opening.starts_with(rest))
            return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, at_) : Token::NeedMore;
        if (!rest.starts_with(opening))
            return Fail(XML_ERROR_INVALID_TOKEN, at_);  // a document type declaration among them
        if (isComment)
            return Skip("-->", p + opening.size(), true);
        if (depth_ == 0)
            return Fail(XML_ERROR_INVALID_TOKEN, at_);
        at_ = p + opening.size();
        inCdata_ = true;
        return Token::Skipped;
    }
    return StartTag(strict);
}

// Moves `at` past the name only on success. `more` tells a name that may go on beyond the buffered
// bytes from one that is wrong: "<ro" at the end of a chunk must not be taken for the whole name.
bool SheetScanner::ReadName(std::size_t& at, bool strict, bool& more) const
{
    // the byte after the buffered ones is no name character, so the loop needs no bound
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    const std::uint8_t* names = strict ? kStrictNameClass.data() : kNameClass.data();
    std::size_t p = at;
    more = p == end_;
    if (more || (names[b[p]] & kNameStartBit) == 0)
        return false;
    ++p;
    while ((names[b[p]] & kNameBit) != 0)
        ++p;
    more = p == end_;
    if (more)
        return false;
    at = p;
    return true;
}

// Makes room for `size` bytes of names and for one more level. The levels grow from 0 to 16, then
// to 32 and so on by doubling.
void SheetScanner::GrowOpen(std::size_t size)
{
    if (open_.size() < size)
        open_.resize(std::max(open_.size() * 2, size));
    if (static_cast<std::size_t>(depth_) == openAt_.size())
        openAt_.resize(std::max<std::size_t>(openAt_.size() * 2, 16));
    openBytes_ = open_.size();
    openDepths_ = openAt_.size();
}

// Writes nothing but attributes_ until the whole tag has been read, so after Skipped StartTag
// finds the bytes and the stack untouched. A tag cut by the end of the chunk runs into the NUL and
// gives Skipped as well, leaving it to StartTag to ask for more.
template <bool strict>
SheetScanner::Token SheetScanner::PlainStartTag()
{
    // The shape nearly every tag of a sheet has: attributes each after one space, in double
    // quotes, their values free of references, white space and bytes from 0x80 up, each name
    // once; read in one pass and used where they stand. Anything else, and the root element,
    // gives Skipped and is read in full by StartTag.
    constexpr std::size_t kMostAttributes = kMostPlainAttributes;
    if (depth_ == 0)
        return Token::Skipped;
    char* base = buffer_.data();
    auto* b = reinterpret_cast<unsigned char*>(base);
    const std::uint8_t* names = strict ? kStrictNameClass.data() : kNameClass.data();
    std::size_t p = at_ + 1;
    const std::size_t nameStart = p;
    if ((names[b[p]] & kNameStartBit) == 0)
        return Token::Skipped;
    ++p;
    while ((names[b[p]] & kNameBit) != 0)
        ++p;
    const std::size_t nameEnd = p;
    // the attributes go straight where they are given, and where each name and value ends
    // is kept to be cut there once the whole tag is read
    const char** out = attributes_.data();              // never shorter than all of them need
    std::array<std::size_t, 2 * kMostAttributes> ends;  // filled as read rather than cleared
    std::size_t count = 0;
    Token kind = Token::StartTag;
    for (;;) {
        const unsigned char c = b[p];
        if (c == '>') {
            ++p;
            break;
        }
        if (c != ' ') {
            if (c != '/' || b[p + 1] != '>')
                return Token::Skipped;
            p += 2;
            kind = Token::EmptyTag;
            break;
        }
        if (count == kMostAttributes)
            return Token::Skipped;
        ++p;
        const std::size_t attributeStart = p;
        if ((names[b[p]] & kNameStartBit) == 0)
            return Token::Skipped;
        ++p;
        while ((names[b[p]] & kNameBit) != 0)
            ++p;
        const std::size_t attributeEnd = p;
        if (b[p] != '=' || b[p + 1] != '"')
            return Token::Skipped;
        p += 2;
        const std::size_t valueStart = p;
        p = PlainRunEnd(b, p, kValueClass);
        if (b[p] != '"')
            return Token::Skipped;
        const std::size_t length = attributeEnd - attributeStart;
        // A name met twice is left to StartTag, which reports it. Lengths are compared first, so
        // names of different length cost no byte comparison.
        for (std::size_t i = 0; i < count; ++i) {
            const char* other = out[2 * i];
            if (ends[2 * i] - static_cast<std::size_t>(other - base) != length)
                continue;
            std::size_t same = 0;
            while (same < length && other[same] == base[attributeStart + same])
                ++same;
            if (same == length)
                return Token::Skipped;
        }
        out[2 * count] = base + attributeStart;
        out[2 * count + 1] = base + valueStart;
        ends[2 * count] = attributeEnd;
        ends[2 * count + 1] = p;
        ++count;
        ++p;
    }

    rootSeen_ = true;
    if (kind == Token::StartTag)
        Push(std::string_view(base + nameStart, nameEnd - nameStart));
    at_ = p;
    // On trial the bytes must stay uncut, as the same tag is read again later.
    if constexpr (strict)
        return kind;
    // no name or value here is followed by a line end, so each ends where it stands
    b[nameEnd] = '\0';
    name_ = base + nameStart;
    // Cutting waits until here because the NULs replace the '=' and '"' that StartTag would need
    // had the tag been given up halfway.
    for (std::size_t i = 0; i < 2 * count; ++i)
        b[ends[i]] = '\0';
    out[2 * count] = nullptr;
    return kind;
}

template SheetScanner::Token SheetScanner::PlainStartTag<false>();
template SheetScanner::Token SheetScanner::PlainStartTag<true>();

// Reads a start tag in full and reports what is wrong with it. pieces_ holds the tag's name at 0,
// then attribute names at odd and values at even places, as offsets, since names_ may move as it
// grows. at_ and the stack do not change until the tag is complete, so a cut tag is read again
// from its '<'.
SheetScanner::Token SheetScanner::StartTag(bool strict)
{
    auto* b = reinterpret_cast<unsigned char*>(buffer_.data());
    const auto more = [this] { return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore; };
    std::size_t p = at_ + 1;
    bool cut = false;
    names_.clear();
    pieces_.clear();
    const std::size_t nameStart = p;
    if (!ReadName(p, strict, cut))
        return cut ? more() : Fail(XML_ERROR_INVALID_TOKEN, p);
    pieces_.push_back({nameStart, p - nameStart, false});
    if (depth_ == 0 && rootSeen_)
        return Fail(XML_ERROR_JUNK_AFTER_DOC_ELEMENT, tokenAt_);

    Token kind = Token::StartTag;
    for (;;) {
        const std::size_t spaceAt = p;
        while (IsSpace(b[p]))
            ++p;
        if (p == end_)
            return more();
        if (b[p] == '>') {
            ++p;
            break;
        }
        if (b[p] == '/') {
            if (p + 1 == end_)
                return more();
            if (b[p + 1] != '>')
                return Fail(XML_ERROR_INVALID_TOKEN, p);
            p += 2;
            kind = Token::EmptyTag;
            break;
        }
        // attributes stand apart by white space
        if (p == spaceAt)
            return Fail(XML_ERROR_INVALID_TOKEN, p);
        const std::size_t attributeStart = p;
        if (!ReadName(p, strict, cut))
            return cut ? more() : Fail(XML_ERROR_INVALID_TOKEN, p);
        pieces_.push_back({attributeStart, p - attributeStart, false});
        while (IsSpace(b[p]))
            ++p;
        if (p == end_)
            return more();
        if (b[p] != '=')
            return Fail(XML_ERROR_INVALID_TOKEN, p);
        ++p;
        while (IsSpace(b[p]))
            ++p;
        if (p == end_)
            return more();
        const unsigned char quote = b[p];
        if (quote != '"' && quote != '\'')
            return Fail(XML_ERROR_INVALID_TOKEN, p);
        ++p;
        const std::size_t valueStart = p;
        // most values are plain: they are used where they stand
        for (;;) {
            while (kValueClass[b[p]] == kPlain)
                ++p;
            if (p == end_ || kValueClass[b[p]] != kHigh)
                break;
            const int length = Utf8Length(b + p, end_ - p);
            if (length <= 0)
                break;
            p += static_cast<std::size_t>(length);
        }
        if (p < end_ && b[p] == quote) {
            pieces_.push_back({valueStart, p - valueStart, false});
            ++p;
            continue;
        }
        // The value is not plain up to its closing quote, so it is put together in names_: for
        // "a&amp;b" the 'a' is copied here, the reference adds '&' and the next run adds 'b'.
        const std::size_t copiedAt = names_.size();
        names_.append(buffer_.data() + valueStart, p - valueStart);
        for (;;) {
            const std::size_t run = p;
            while (kValueClass[b[p]] == kPlain)
                ++p;
            names_.append(buffer_.data() + run, p - run);
            if (p == end_)
                return more();
            const unsigned char c = b[p];
            if (c == quote) {
                ++p;
                break;
            }
            switch (kValueClass[c]) {
            case kHigh: {
                const int length = Utf8Length(b + p, end_ - p);
                if (length < 0)
                    return more();
                if (length == 0)
                    return Fail(XML_ERROR_INVALID_TOKEN, p);
                names_.append(buffer_.data() + p, static_cast<std::size_t>(length));
                p += static_cast<std::size_t>(length);
                break;
            }
            case kBad: return Fail(XML_ERROR_INVALID_TOKEN, p);
            default:
                if (c == '"' || c == '\'') {
                    names_ += static_cast<char>(c);
                    ++p;
                } else if (c == '<') {
                    return Fail(XML_ERROR_INVALID_TOKEN, p);
                } else if (c == '&') {
                    std::size_t next = p;
                    const Token reference = Reference(p, names_, next);
                    if (reference != Token::Text)
                        return reference == Token::NeedMore ? more() : reference;
                    p = next;
                } else {
                    // white space in a value reads as a space; "\r\n" as one
                    if (c == '\r') {
                        // A "\n" might follow in the next chunk, and the pair must give one space,
                        // not two.
                        if (p + 1 == end_)
                            return more();
                        if (b[p + 1] == '\n')
                            ++p;
                    }
                    names_ += ' ';
                    ++p;
                }
            }
        }
        pieces_.push_back({copiedAt, names_.size() - copiedAt, true});
        names_ += '\0';
    }

    // a name may stand only once in a tag
    const auto text = [this](const Piece& piece) {
        return std::string_view((piece.copied ? names_.data() : buffer_.data()) + piece.at, piece.length);
    };
    for (std::size_t i = 3; i < pieces_.size(); i += 2)
        for (std::size_t j = 1; j < i; j += 2)
            if (text(pieces_[i]) == text(pieces_[j]))
                return Fail(XML_ERROR_DUPLICATE_ATTRIBUTE, tokenAt_);

    rootSeen_ = true;
    if (kind == Token::StartTag)
        Push(text(pieces_[0]));
    at_ = p;
    if (strict)
        return kind;
    // names end where they stand, unless a line end follows, which the line count needs
    for (Piece& piece : pieces_) {
        if (piece.copied)
            continue;
        // The byte after a name or value has been read and is not needed again, except that
        // CountLines still has to find the line ends. So when a tag's name is followed by "\n",
        // the name is copied to names_ and the "\n" stays.
        unsigned char& after = b[piece.at + piece.length];
        if (after != '\n' && after != '\r') {
            after = '\0';
        } else {
            const std::size_t from = piece.at;
            piece.at = names_.size();
            names_.append(buffer_.data() + from, piece.length);
            names_ += '\0';
            piece.copied = true;
        }
    }
    // Pointers are taken only now, when names_ no longer grows and moves.
    attributes_.clear();
    for (std::size_t i = 1; i < pieces_.size(); ++i)
        attributes_.push_back((pieces_[i].copied ? names_.data() : buffer_.data()) + pieces_[i].at);
    attributes_.push_back(nullptr);
    // PlainStartTag writes into this list without growing it and needs its full size back.
    if (attributes_.size() < 2 * kMostPlainAttributes + 1)
        attributes_.resize(2 * kMostPlainAttributes + 1);
    name_ = (pieces_[0].copied ? names_.data() : buffer_.data()) + pieces_[0].at;
    return kind;
}

// Tries CloseByStoredName first; when that returns false, ReadEndTag reads the tag in full and
// finds the error, if there is one.
SheetScanner::Token SheetScanner::EndTag(bool strict)
{
    return CloseByStoredName(strict) ? Token::EndTag : ReadEndTag(strict);
}

SheetScanner::Token SheetScanner::ReadEndTag(bool strict)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    std::size_t p = at_ + 2;
    const std::size_t nameStart = p;
    bool cut = false;
    if (!ReadName(p, strict, cut))
        return cut ? (ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore)
                   : Fail(XML_ERROR_INVALID_TOKEN, p);
    const std::size_t nameEnd = p;
    while (IsSpace(b[p]))
        ++p;
    if (p == end_)
        return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore;
    if (b[p] != '>')
        return Fail(XML_ERROR_INVALID_TOKEN, p);
    if (depth_ == 0)
        return Fail(XML_ERROR_INVALID_TOKEN, tokenAt_);
    // The innermost open name starts at `top` and takes one byte more than its length: stored from
    // 10 with openSize_ at 12, it is 1 byte long.
    const std::size_t top = openAt_[static_cast<std::size_t>(depth_ - 1)];
    const std::size_t length = nameEnd - nameStart;
    if (openSize_ - top - 1 != length || std::memcmp(open_.data() + top, buffer_.data() + nameStart, length) != 0)
        return Fail(XML_ERROR_TAG_MISMATCH, nameStart);
    // the name stays where it was stored until the next start tag
    name_ = open_.data() + top;
    openSize_ = top;
    --depth_;
    at_ = p + 1;
    return Token::EndTag;
}

// `from` is just past the opening and `close` is what ends the construct. When the bytes run out
// before it, at_ has not moved, and the whole construct is read again with more of them.
SheetScanner::Token SheetScanner::Skip(const char* close, std::size_t from, bool comment)
{
    // a comment or a processing instruction: checked, then passed over
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    std::size_t p = from;
    if (!comment) {
        bool cut = false;
        if (!ReadName(p, true, cut))
            return cut ? (ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore)
                       : Fail(XML_ERROR_INVALID_TOKEN, p);
        const std::string_view target(buffer_.data() + from, p - from);
        if (EqualsIgnoringCase(target, "xml")) {
            // only the declaration at the very start, and only in UTF-8, is read here; expat reads the rest
            if (target != "xml" || tokenAt_ != declarationAt_)
                return Fail(XML_ERROR_MISPLACED_XML_PI, tokenAt_);
            const std::string_view rest(buffer_.data() + p, end_ - p);
            const std::size_t declarationEnd = rest.find("?>");
            if (declarationEnd == std::string_view::npos)
                return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore;
            if (!ReadsAsDeclaration(rest.substr(0, declarationEnd)))
                return Fail(XML_ERROR_XML_DECL, tokenAt_);
            at_ = p + declarationEnd + 2;
            return Token::Skipped;
        }
        if (p < end_ && b[p] != '?' && !IsSpace(b[p]))
            return Fail(XML_ERROR_INVALID_TOKEN, p);
    }
    const std::size_t closeLength = std::strlen(close);
    while (p < end_) {
        const unsigned char c = b[p];
        if (c == static_cast<unsigned char>(close[0])) {
            // Too few bytes are left to tell whether this closes it, as with "--" at the end of a
            // chunk.
            if (end_ - p < closeLength)
                break;
            if (std::memcmp(b + p, close, closeLength) == 0) {
                at_ = p + closeLength;
                return Token::Skipped;
            }
            if (comment && b[p + 1] == '-')
                return Fail(XML_ERROR_INVALID_TOKEN, p);  // "--" only closes a comment
            ++p;
        } else if (c >= 0x80) {
            const int length = Utf8Length(b + p, end_ - p);
            if (length < 0)
                break;
            if (length == 0)
                return Fail(XML_ERROR_INVALID_TOKEN, p);
            p += static_cast<std::size_t>(length);
        } else if (c < 0x20 && !IsSpace(c)) {
            return Fail(XML_ERROR_INVALID_TOKEN, p);
        } else {
            ++p;
        }
    }
    return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, tokenAt_) : Token::NeedMore;
}

// Appends the character to `out` and sets `next` past the ';'. Both are left alone unless Text is
// returned, so a reference cut by the end of the chunk can be read again.
SheetScanner::Token SheetScanner::Reference(std::size_t at, std::string& out, std::size_t& next)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    std::size_t p = at + 1;
    if (p == end_)
        return Token::NeedMore;
    if (b[p] == '#') {
        ++p;
        const bool hex = p < end_ && b[p] == 'x';
        if (hex)
            ++p;
        const std::size_t digits = p;
        std::uint32_t value = 0;
        for (; p < end_; ++p) {
            const unsigned char c = b[p];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                digit = (c | 0x20) - 'a' + 10;
            else
                break;
            // For "&#x41;" the value goes 4, then 4 * 16 + 1 = 65, 'A'. The cap keeps a long row
            // of digits from wrapping round to a valid character: 0x110000 * 16 + 15 still fits 32
            // bits, and IsXmlCharacter refuses the cap itself.
            value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
        }
        if (p == end_)
            return Token::NeedMore;
        if (p == digits || b[p] != ';')
            return Fail(XML_ERROR_INVALID_TOKEN, p);
        if (!IsXmlCharacter(value))
            return Fail(XML_ERROR_BAD_CHAR_REF, at);
        AppendUtf8(out, value);
        next = p + 1;
        return Token::Text;
    }
    bool cut = false;
    if (!ReadName(p, true, cut))
        return cut ? Token::NeedMore : Fail(XML_ERROR_INVALID_TOKEN, p);
    if (b[p] != ';')
        return Fail(XML_ERROR_INVALID_TOKEN, p);
    const std::string_view name(buffer_.data() + at + 1, p - at - 1);
    char c = 0;
    // These five names are the ones XML defines itself; others would need a document type
    // declaration, which Markup refuses.
    if (name == "lt")
        c = '<';
    else if (name == "gt")
        c = '>';
    else if (name == "amp")
        c = '&';
    else if (name == "apos")
        c = '\'';
    else if (name == "quot")
        c = '"';
    else
        return Fail(XML_ERROR_UNDEFINED_ENTITY, at);
    out += c;
    next = p + 1;
    return Token::Text;
}

// Where the run of text from `at_` ends that gives one event as it stands: plain bytes, "]" that
// starts no "]]>", whole UTF-8 sequences; in a CDATA section also "<" and "&".
template <bool cdata>
std::size_t SheetScanner::TextRunEnd() const
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    std::size_t p = at_;
    for (;;) {
        if constexpr (cdata) {
            while (kTextClass[b[p]] == kPlain || b[p] == '<' || b[p] == '&')
                ++p;
        } else {
            p = PlainRunEnd(b, p, kTextClass);
        }
        if (p == end_)
            return p;
        const unsigned char c = b[p];
        // In "a]b<" the ']' is passed and "a]b" comes as one text. With fewer than three bytes
        // left "]]>" is not ruled out here, and the caller decides.
        if (c == ']' && end_ - p >= 3 && (b[p + 1] != ']' || b[p + 2] != '>')) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int length = Utf8Length(b + p, end_ - p);
            if (length > 0) {
                p += static_cast<std::size_t>(length);
                continue;
            }
        }
        // Text before a doubtful byte is given first; the next call then starts at that byte and
        // deals with it.
        return p;
    }
}

// `next` is given apart from the length, since a reference or "\r\n" takes more bytes than it
// gives.
SheetScanner::Token SheetScanner::GiveText(const char* text, std::size_t length, std::size_t next)
{
    text_ = text;
    textLength_ = static_cast<int>(length);
    at_ = next;
    return Token::Text;
}

// a line ends in "\n" however it was written
SheetScanner::Token SheetScanner::LineEnd(std::size_t p)
{
    // A "\n" may open the next chunk; taking the "\r" alone now would make two line ends of one.
    if (p + 1 == end_ && !ended_)
        return Token::NeedMore;
    return GiveText("\n", 1, p + 1 < end_ && buffer_[p + 1] == '\n' ? p + 2 : p + 1);
}

// a byte no text may hold, or the start of a character the buffer does not yet hold whole
SheetScanner::Token SheetScanner::BadTextByte(std::size_t p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    if (b[p] >= 0x80 && Utf8Length(b + p, end_ - p) < 0)
        return ended_ ? Fail(XML_ERROR_PARTIAL_CHAR, p) : Token::NeedMore;
    return Fail(XML_ERROR_INVALID_TOKEN, p);
}

SheetScanner::Token SheetScanner::CharData()
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    const std::size_t p = TextRunEnd<false>();
    if (p > at_)
        return GiveText(buffer_.data() + at_, p - at_, p);
    const unsigned char c = b[p];
    if (c == '<')
        return Token::Skipped;
    if (c == '&') {
        // The text given points into decoded_, so it lasts until the next reference in text is
        // read.
        decoded_.clear();
        std::size_t next = p;
        const Token reference = Reference(p, decoded_, next);
        if (reference == Token::NeedMore)
            return ended_ ? Fail(XML_ERROR_UNCLOSED_TOKEN, p) : Token::NeedMore;
        if (reference != Token::Text)
            return reference;
        return GiveText(decoded_.data(), decoded_.size(), next);
    }
    if (c == '\r')
        return LineEnd(p);
    if (c == ']') {
        // TextRunEnd stopped here either for want of bytes or at "]]>". Once the input has ended,
        // a ']' among its last two bytes is given as text by itself.
        if (end_ - p < 3 && !ended_)
            return Token::NeedMore;
        if (end_ - p < 3)
            return GiveText(buffer_.data() + p, 1, p + 1);
        return Fail(XML_ERROR_INVALID_TOKEN, p);  // "]]>" outside a CDATA section
    }
    return BadTextByte(p);
}

// No reference is decoded and '<' is ordinary here. An empty section gives no text, just Skipped
// when its end is reached.
SheetScanner::Token SheetScanner::CdataText()
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    const std::size_t p = TextRunEnd<true>();
    if (p > at_)
        return GiveText(buffer_.data() + at_, p - at_, p);
    const unsigned char c = b[p];
    if (c == ']') {
        // A ']' that stops the run has fewer than three bytes left or starts "]]>"; the former
        // waits for more, the latter ends the section.
        if (end_ - p < 3)
            return ended_ ? Fail(XML_ERROR_UNCLOSED_CDATA_SECTION, p) : Token::NeedMore;
        at_ = p + 3;
        inCdata_ = false;
        return Token::Skipped;
    }
    if (c == '\r')
        return LineEnd(p);
    return BadTextByte(p);
}

// The setting is read on the first call and kept for the whole run, so later changes have no
// effect. Only the exact text "off" switches the scanner off; unset, empty or "OFF" leaves it on.
bool SheetScannerEnabled()
{
    static const bool enabled = [] {
        const char* setting = std::getenv("SOMVARA_XML_SCANNER");  // NOLINT(concurrency-mt-unsafe): read once
        return setting == nullptr || std::string_view(setting) != "off";
    }();
    return enabled;
}

}  // namespace somvara
