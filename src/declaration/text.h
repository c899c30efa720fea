#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace somvara {

// Removes every character with a code of 32 or less from both ends.
inline std::string_view Trim(std::string_view text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes only the ASCII letters a to z; Lithuanian letters keep their case.
std::string UpperAscii(std::string_view text);
// The same into `out`, which keeps its storage for the next text.
void UpperAscii(std::string_view text, std::string& out);

// The one escaping of texts put into a declaration document:
// "&" first, then the double quotation mark, then "<" and ">".
std::string EscapeForDocument(std::string_view text);
// The same into `out`, which keeps its storage for the next text.
void EscapeForDocument(std::string_view text, std::string& out);

// Makes a text fit for one line of a declaration document: each CR LF pair, lone CR,
// lone LF and each character that XML 1.0 forbids becomes one space (TAB stays);
// bytes that are not UTF-8 become U+FFFD.
std::string CleanText(std::string_view text);

// False exactly when CleanText would return the text as it is, without making a copy.
bool NeedsCleaning(std::string_view text);

// Escapes what a value read back from a document must not carry raw: "<", an "&" that
// starts no well-formed reference and the ">" of "]]>". A reference to a character
// that XML forbids becomes a space; well-formed references stay as they are.
std::string EscapeStrayMarkup(std::string_view text);

// Position of the first byte that is not part of valid UTF-8, or npos.
std::size_t FindInvalidUtf8(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace somvara
