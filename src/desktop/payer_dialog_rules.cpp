/*
 * Decides which keys, pasted texts and finished values the payer dialog accepts, and builds the
 * line stored for them. The functions keep no state, and the line rules come from PayerFile, so
 * dialog and file agree on what breaks a line.
 */
#include "desktop/payer_dialog_rules.h"

#include <algorithm>

#include "declaration/text.h"
#include "desktop/payer_file.h"
#include "workbook/personal_code.h"

namespace somvara::desktop::payer_dialog {

bool OkEnabled(const PayerEntry& entry) { return !entry.name.empty() && !entry.code.empty(); }

bool CodeKeyAllowed(char32_t key) { return (key >= U'0' && key <= U'9') || key == 8 || key == 9; }

bool NameAccepted(std::string_view name)
{
    // Length is counted in characters, not bytes: 45 two-byte letters take 90 bytes and still
    // pass. An empty name passes too; OkEnabled is what holds it back.
    return FindInvalidUtf8(name) == std::string_view::npos && Utf8Length(name) <= kNameLength &&
           name.find(';') == std::string_view::npos && PayerFile::OneLine(name) == name;
}

// Backspace is 8, itself a control character, so BreaksLine alone would refuse it.
bool NameKeyAllowed(char32_t key) { return key == 8 || !PayerFile::BreaksLine(key); }

std::string Pasted(std::string_view text) { return PayerFile::OneLine(text); }

std::string RefusalText(std::string_view refusedName)
{
    if (refusedName.find(';') == std::string_view::npos)
        return {};
    return "Kabliataškio „;“ pavadinime būti negali: juo sąraše skiriamas kodas.";
}

bool CodeAccepted(std::string_view code)
{
    return code.size() <= kCodeLength &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CodeQuestion(std::string_view code)
{
    const std::string quoted =
        "Kodas „" + std::string(code) + "“ nėra nei įmonės kodas (9 skaitmenys), nei asmens kodas";
    // Length alone decides here; that the characters are digits is CodeAccepted's rule.
    if (code.size() == 9)
        return {};
    if (code.size() == 11 && LooksLikePersonalCode(code)) {
        if (const std::optional<std::string> problem = PersonalCodeProblem(code))
            return quoted + ": " + *problem + ".";
        return {};
    }
    return quoted + " (11 skaitmenų).";
}

std::string CodeShown(std::string_view code) { return UpperAscii(code); }

// Nothing is escaped, so a name holding ";" would be split in the wrong place by SplitFields.
std::string FileLine(const PayerEntry& entry) { return entry.name + ";" + entry.code; }

}  // namespace somvara::desktop::payer_dialog
