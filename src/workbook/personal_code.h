#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace somvara {

// True for eleven digits beginning with 1 to 6: the form of a Lithuanian personal code.
bool LooksLikePersonalCode(std::string_view text);

// What is wrong with a text of that form, in Lithuanian: a birth date that does not
// exist or a wrong check digit; no value when the code is sound.
std::optional<std::string> PersonalCodeProblem(std::string_view code);
// The same judgement without making the text: most codes are sound, or their finding is not kept.
bool PersonalCodeIsSound(std::string_view code);

}  // namespace somvara
