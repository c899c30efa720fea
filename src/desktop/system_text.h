#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace somvara::desktop {

// How the system treats text the program stores beside itself; one implementation per platform.

// Bytes in the system's ANSI code page as UTF-8; a byte the code page lacks reads as U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 text in the system's ANSI code page; none when it lacks a character of the text.
std::optional<std::string> Utf8ToAnsi(std::string_view text);

// Compares two UTF-8 texts ignoring case, under the rules of the user's locale:
// negative, zero or positive.
int CompareIgnoringCase(std::string_view a, std::string_view b);
// Sorts under another locale's rules from now on ("lt_LT"); empty: the user's again.
void UseSortingLocale(const std::string& locale);

}  // namespace somvara::desktop
