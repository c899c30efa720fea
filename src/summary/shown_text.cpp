/*
 * Replaces character references by the UTF-8 characters they name, in a single pass, so "&amp;lt;"
 * becomes "&lt;" and not "<". NumericReference decodes the numeric ones; a code of 0 means no
 * valid reference, and the text is then kept as it stands.
 */
#include "summary/shown_text.h"

#include <cstdint>
#include <iterator>

#include <utf8.h>

namespace somvara {
namespace {

// the character a numeric reference names, or 0 when it names none a text may hold
std::uint32_t NumericReference(std::string_view body)
{
    const bool hex = !body.empty() && (body[0] == 'x' || body[0] == 'X');
    if (hex)
        body.remove_prefix(1);
    // Eight digits reach at most 0xFFFFFFFF, so `code` cannot overflow its 32 bits.
    if (body.empty() || body.size() > 8)
        return 0;
    std::uint32_t code = 0;
    for (const char c : body) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return 0;
        code = code * (hex ? 16U : 10U) + digit;
    }
    // utf8::append throws on surrogates and on values above 0x10FFFF, so they are refused here.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code > 0x10FFFF || surrogate ? 0 : code;
}

}  // namespace

std::string ShownText(std::string_view documentText)
{
    std::string out;
    out.reserve(documentText.size());
    std::size_t at = 0;
    while (at < documentText.size()) {
        const char c = documentText[at];
        const std::size_t end = c == '&' ? documentText.find(';', at) : std::string_view::npos;
        // The limit leaves room for the longest numeric form accepted: in "&#x0010FFFF;" the ";"
        // is 11 bytes after the "&".
        if (end == std::string_view::npos || end - at > 12) {
            out += c;
            ++at;
            continue;
        }
        const std::string_view name = documentText.substr(at + 1, end - at - 1);
        std::uint32_t code = 0;
        if (name == "amp")
            code = '&';
        else if (name == "quot")
            code = '"';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "apos")
            code = '\'';
        else if (!name.empty() && name[0] == '#')
            code = NumericReference(name.substr(1));
        if (code == 0) {
            // Only the "&" is copied, so a reference that starts before the same ";" is still
            // found: "&x&lt;" gives "&x<".
            out += c;
            ++at;
            continue;
        }
        utf8::append(code, std::back_inserter(out));
        at = end + 1;
    }
    return out;
}

}  // namespace somvara
