#include "workbook/type_code.h"

#include "declaration/text.h"

namespace somvara {
namespace {

// Bytes taken by the first `count` characters of a UTF-8 text.
std::size_t Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return i;
}

}  // namespace

TypeCode DeclaredTypeCode(std::string_view cell)
{
    TypeCode declared{std::string(cell)};
    std::string& code = declared.code;
    // counted once: a code that gets its "0" has two characters
    const std::size_t length = Utf8Length(code);
    if (length == 1)
        code.insert(0, "0");
    if (length == 3) {
        code.resize(Utf8Prefix(code, 2));
        // "1 2" cut to "1 ": a document cannot carry the blank back, so it goes now
        code.resize(Trim(code).size());
        declared.dMark = true;
    }
    return declared;
}

}  // namespace somvara
