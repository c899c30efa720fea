#include "declaration/text.h"

#include <utf8.h>

#include <cstdint>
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

std::string_view Trim(std::string_view text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

void EscapeForDocument(std::string_view text, std::string& out)
{
    auto special = [](char c) { return c == '&' || c == '"' || c == '<' || c == '>'; };
    std::size_t plain = 0;
    while (plain < text.size() && !special(text[plain]))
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
    bool beyondAscii = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (ForbiddenControl(byte))
            return true;
        beyondAscii = beyondAscii || byte >= 0x80;
    }
    // letters beyond ASCII are common in names and stay as they are once they are UTF-8
    if (!beyondAscii)
        return false;
    if (FindInvalidUtf8(text) != std::string_view::npos)
        return true;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '\xEF' && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF'))
            return true;  // U+FFFE, U+FFFF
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
