#pragma once

#include <string>
#include <string_view>

#include "desktop/front_end.h"

namespace somvara::desktop {

// What the payer dialog "Asmuo" lets the user enter.
namespace payer_dialog {

inline constexpr std::size_t kNameLength = 45;
inline constexpr std::size_t kCodeLength = 11;

// OK only while both fields hold text; a name of spaces counts.
bool OkEnabled(const PayerEntry& entry);
// A typed character reaches the code field when it is a digit, Backspace or Tab.
bool CodeKeyAllowed(char32_t key);
// A name (UTF-8) of at most 45 characters without ";", line break or control character:
// each would split the file line.
bool NameAccepted(std::string_view name);
// A typed character that would break the line is refused; Backspace still edits.
bool NameKeyAllowed(char32_t key);
// Pasted text with each line break or control character made one space.
std::string Pasted(std::string_view text);
// What the dialog says under the name when it refuses a ";" typed or pasted into it; empty
// for a name without one.
std::string RefusalText(std::string_view refusedName);
// A code of at most 11 digits.
bool CodeAccepted(std::string_view code);
// The question asked before a code is stored that is neither a company's (9 digits) nor a
// sound personal code (11 digits, checked as a line's personal code is); empty for those.
std::string CodeQuestion(std::string_view code);
inline constexpr const char* kStoreAnyway = "Įrašyti";
// The code as the field shows it: in capitals.
std::string CodeShown(std::string_view code);
// The payer file's line of the entry: name ";" code.
std::string FileLine(const PayerEntry& entry);

}  // namespace payer_dialog

}  // namespace somvara::desktop
