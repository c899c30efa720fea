#include "workbook/xlsx/text.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace somvara {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// the code points come checked or replaced: they are written as they are
void AppendUtf8(std::string& out, std::uint32_t c) { utf8::unchecked::append(c, std::back_inserter(out)); }

}  // namespace

void DecodeEscapedCharacters(std::string& text, std::size_t from)
{
    std::size_t at = text.find("_x", from);
    if (at == std::string::npos)
        return;
    std::string out(text, 0, at);
    while (at < text.size()) {
        if (text[at] == '_' && at + 6 < text.size() && text[at + 1] == 'x' && text[at + 6] == '_') {
            std::uint32_t code = 0;
            bool hex = true;
            for (std::size_t i = at + 2; i < at + 6; ++i) {
                const int digit = HexValue(text[i]);
                hex = hex && digit >= 0;
                code = code * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
            }
            // a lone surrogate is no character: keep the text as written
            if (hex && (code < 0xD800 || code > 0xDFFF)) {
                AppendUtf8(out, code);
                at += 7;
                continue;
            }
        }
        out += text[at++];
    }
    text = std::move(out);
}

}  // namespace somvara
