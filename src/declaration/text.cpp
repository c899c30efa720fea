#include "declaration/text.h"

#include <utf8.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace somvara {
namespace {

bool ForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t'; }

bool AllowedInXml(std::uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t WordAt(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// whether any byte of `word` is `byte`
bool HasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kEveryByte * byte);
    return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

// The bytes of `word` that are not ASCII from the blank on (a control, or beyond ASCII),
// each as its high bit. Below the first of them no byte carries into the next, so the
// first one is found exactly.
std::uint64_t NotPrintableAscii(std::uint64_t word) { return (word | ~(word + kEveryByte * 0x60)) & kHighBits; }

// The bytes of the word before the first that NotPrintableAscii marks; where the first
// byte is not the lowest, carries run the other way and none is passed over.
std::size_t BeforeFirstMarked(std::uint64_t marks)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    else
        return 0;
}

bool SpecialForDocument(char c) { return c == '&' || c == '"' || c == '<' || c == '>'; }

// whether a byte of `word` is one of the four: '"' and '&' differ only in 0x04, '<' and '>' only in 0x02
bool HasSpecialForDocument(std::uint64_t word)
{
    return HasByte(word | kEveryByte * 0x04, '&') || HasByte(word | kEveryByte * 0x02, '>');
}

// The length of the valid UTF-8 sequence led by the byte at `text[i]` (0x80 or more),
// 0 when it is not one: shortest form only, no surrogates, nothing beyond U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto trail = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    const unsigned char lead = byte(i);
    if (lead >= 0xC2 && lead <= 0xDF)
        return trail(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!trail(i + 1) || !trail(i + 2))
            return 0;
        const unsigned char second = byte(i + 1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))
            return 0;  // too long a form, or a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!trail(i + 1) || !trail(i + 2) || !trail(i + 3))
            return 0;
        const unsigned char second = byte(i + 1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return 0;  // too long a form, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

enum class Reference { None, Kept, ForbiddenCharacter };

// What the "&" at the start of `text` begins, and the length of the reference.
Reference ReferenceAt(std::string_view text, std::size_t& length)
{
    for (std::string_view named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (text.starts_with(named)) {
            length = named.size();
            return Reference::Kept;
        }
    }
    if (!text.starts_with("&#"))
        return Reference::None;
    const bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    std::uint32_t code = 0;
    const std::size_t first = i;
    for (; i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i])); ++i) {
        if (i - first >= 8)
            return Reference::None;  // no character has that many digits
        const char c = text[i];
        const std::uint32_t digit =
            IsDigit(c) ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        code = code * (hex ? 16 : 10) + digit;
    }
    if (i == first || i >= text.size() || text[i] != ';')
        return Reference::None;
    length = i + 1;
    return AllowedInXml(code) ? Reference::Kept : Reference::ForbiddenCharacter;
}

}  // namespace

void UpperAscii(std::string_view text, std::string& out)
{
    out.assign(text);
    char* const data = out.data();
    const std::size_t size = out.size();
    std::size_t i = 0;
    // eight letters at a time: a byte from "a" to "z" loses 0x20; no byte carries into the next
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
        std::uint64_t word = WordAt(data + i);
        const std::uint64_t low = word & ~kHighBits;
        const std::uint64_t fromA = low + kEveryByte * (0x80 - 'a');
        const std::uint64_t beyondZ = low + kEveryByte * (0x80 - 'z' - 1);
        const std::uint64_t lower = fromA & ~beyondZ & ~word & kHighBits;
        word ^= lower >> 2;
        std::memcpy(data + i, &word, sizeof word);
    }
    for (; i < size; ++i)
        if (data[i] >= 'a' && data[i] <= 'z')
            data[i] = static_cast<char>(data[i] - 'a' + 'A');
}

std::string UpperAscii(std::string_view text)
{
    std::string upper;
    UpperAscii(text, upper);
    return upper;
}

void EscapeForDocument(std::string_view text, std::string& out)
{
    // most texts hold nothing to escape: they are looked at eight bytes at a time, the last
    // eight overlapping the word before, and copied whole
    std::size_t plain = 0;
    const std::size_t size = text.size();
    if (size >= sizeof(std::uint64_t)) {
        for (; plain + sizeof(std::uint64_t) <= size; plain += sizeof(std::uint64_t))
            if (HasSpecialForDocument(WordAt(text.data() + plain)))
                break;
        if (plain + sizeof(std::uint64_t) > size && !HasSpecialForDocument(WordAt(text.data() + size - 8)))
            plain = size;
    }
    while (plain < size && !SpecialForDocument(text[plain]))
        ++plain;
    out.assign(text.substr(0, plain));
    for (const char c : text.substr(plain)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

std::string EscapeForDocument(std::string_view text)
{
    std::string escaped;
    EscapeForDocument(text, escaped);
    return escaped;
}

std::string CleanText(std::string_view text)
{
    std::string valid;
    if (FindInvalidUtf8(text) != std::string_view::npos) {
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
        text = valid;
    }
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (ForbiddenControl(c)) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;  // CR LF is one line break
            clean += ' ';
        } else if (c == 0xEF && text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            clean += ' ';  // U+FFFE, U+FFFF
            i += 2;
        } else {
            clean += text[i];
        }
    }
    return clean;
}

bool NeedsCleaning(std::string_view text)
{
    // one pass: a control but TAB, a byte that is not UTF-8, or U+FFFE or U+FFFF
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + sizeof(std::uint64_t) <= text.size()) {
            const std::uint64_t marks = NotPrintableAscii(WordAt(text.data() + i));
            if (marks == 0) {
                i += sizeof(std::uint64_t);
                continue;
            }
            i += BeforeFirstMarked(marks);
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (ForbiddenControl(byte))
                return true;
            ++i;
            continue;
        }
        // letters beyond ASCII are common in names and stay as they are once they are UTF-8
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0)
            return true;
        if (byte == 0xEF && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF'))
            return true;  // U+FFFE, U+FFFF
        i += length;
    }
    return false;
}

std::string EscapeStrayMarkup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>' && escaped.ends_with("]]")) {
            escaped += "&gt;";
        } else if (c == '&') {
            std::size_t length = 0;
            switch (ReferenceAt(text.substr(i), length)) {
            case Reference::None: escaped += "&amp;"; break;
            case Reference::Kept:
                escaped += text.substr(i, length);
                i += length - 1;
                break;
            case Reference::ForbiddenCharacter:
                escaped += ' ';
                i += length - 1;
                break;
            }
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::size_t FindInvalidUtf8(std::string_view text)
{
    const auto invalid = utf8::find_invalid(text.begin(), text.end());
    return invalid == text.end() ? std::string_view::npos : static_cast<std::size_t>(invalid - text.begin());
}

std::size_t Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace somvara
