/*
 * Turns outcomes and errors into the Lithuanian sentences shown to the user. A failure is told in
 * two parts: ErrorText picks the message by error kind, and ErrorDetail puts the reason and the
 * technical line under it. FailureDetail and FailureTechnical prepare those two from an exception
 * beforehand, and they divide its text between them so that nothing is shown twice.
 */
#include "generation/outcome_text.h"

#include <new>

#include "declaration/error.h"

namespace somvara {

std::string LineReadText(std::size_t lineNumber) { return "Patikriname įrašus: " + std::to_string(lineNumber); }

std::string RowWrittenText(std::size_t rowNumber) { return "Eksportuojame " + std::to_string(rowNumber) + " įrašą"; }

std::string NoWorkbookText() { return "Excel dokumentas nepasirinktas"; }

std::string NoRowsText(const std::string& workbookName) { return '"' + workbookName + "\" faile įrašų nerasta."; }

namespace {

std::string Quoted(const std::string& text) { return "„" + text + "“"; }

std::string QuotedList(const std::vector<std::string>& names, const char* last)
{
    std::string list;
    // The first name gets no separator, and `last` stands before the final one: A, B and C with "
    // ir " give „A“, „B“ ir „C“, while A alone gives „A“.
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + Quoted(names[i]);
    return list;
}

}  // namespace

std::string NoRowsReason(const GenerationOutcome& outcome)
{
    if (outcome.end != GenerationEnd::NoRows)
        return {};
    // With both sheets missing, the names the workbook does have are listed too, so that the user
    // can spot a wrong file or a renamed sheet.
    if (outcome.missingSheets.size() == 2) {
        const char* has = outcome.sheets.size() == 1 ? "lapas " : "lapai ";
        return "Ieškota lapų " + QuotedList(outcome.missingSheets, " ir ") + ", o darbaknygėje yra " + has +
               QuotedList(outcome.sheets, " ir ") + ".";
    }
    if (outcome.missingSheets.size() == 1)
        return "Darbaknygėje nėra lapo " + Quoted(outcome.missingSheets[0]) + ", o kitame lape eilučių nėra.";
    // Both sheets are there but gave no rows, which NoRowsText already says.
    return {};
}

std::string MissingSheetsText(const std::vector<std::string>& missing)
{
    if (missing.empty())
        return {};
    return (missing.size() == 1 ? "lapo " : "lapų ") + QuotedList(missing, " ir ") + " darbaknygėje nėra";
}

std::string NoPayerText() { return "Pasirinkite išmokų mokėtoją."; }

namespace {

// "mokėtojo CODE už YEAR m.", leaving out what is empty
std::string PayerAndYear(const std::string& code, const std::string& year)
{
    // 304567891 and 2024 give "304567891 už 2024 m."; the year alone gives "už 2024 m." without a
    // leading space; two empty texts give an empty one.
    std::string text = code;
    if (!year.empty())
        text += (text.empty() ? "už " : " už ") + year + " m.";
    return text;
}

}  // namespace

std::string OtherPayerText(const DocumentHeader& supplement, const PayerSelection& selected)
{
    // Kept in a variable because its ending decides the punctuation: with a year it ends in "m."
    // and needs only a space, without one the full stop is added.
    const std::string chosen = PayerAndYear(selected.payerCode.value_or(""), selected.year);
    return "Papildoma deklaracija pateikta mokėtojo " +
           PayerAndYear(supplement.mmId.value_or(""), supplement.mmMetai.value_or("")) + ", o pasirinktas " + chosen +
           (chosen.ends_with('.') ? " " : ". ") + "Pasirinkite tą patį mokėtoją ir metus.";
}

std::string UnreadableFileText(const std::string& fileName) { return "Blogai užpildytas failas " + fileName; }

std::string UnwrittenFileText(const std::string& path) { return "Nepavyko įrašyti failo " + path; }

// Only an Error's own text is shown as the reason. Other exceptions get a fixed phrase here, and
// FailureTechnical passes on their what() instead.
std::string FailureDetail(const std::exception& error, const std::string& doing)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return "nepakanka atminties " + doing;
    if (dynamic_cast<const Error*>(&error) == nullptr)
        return "nenumatyta klaida " + doing;
    return error.what();
}

std::string FailureTechnical(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const Error*>(&error))
        return known->technical();
    // FailureDetail has already said that memory ran out, so there is nothing to add.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return {};
    return error.what();
}

std::string WithTechnical(const std::string& reason, const std::string& technical)
{
    if (technical.empty())
        return reason;
    // An empty reason gets no line break, so the technical line does not start with a blank one.
    return reason + (reason.empty() ? "" : "\n") + "Techninė informacija: " + technical;
}

std::string FileInUseText(const std::string& file) { return file + ": " + FileInUseReason(); }

std::string ReadingText(const std::string& fileName) { return "skaitant " + fileName; }

std::string WritingText(const std::string& fileName) { return "rašant " + fileName; }

std::string KeptFileText(const std::string& path) { return "Ankstesnis failas perkeltas į " + path; }

std::string ErrorText(const GenerationError& error)
{
    switch (error.kind) {
    case GenerationErrorKind::DeclarationUnwritten: return UnwrittenFileText(error.file);
    case GenerationErrorKind::EarlierUnkept:
        return "Nepavyko perkelti ankstesnio failo į aplanką " + error.file + ", todėl jis nepakeistas";
    case GenerationErrorKind::FileInUse: return FileInUseText(error.file);
    // Both unreadable kinds share the message after the switch. There is no default label, so a
    // compiler that warns about unhandled enumerators can point out a new kind.
    case GenerationErrorKind::SupplementUnreadable:
    case GenerationErrorKind::WorkbookUnreadable: break;
    }
    return UnreadableFileText(error.file);
}

std::string ErrorDetail(const GenerationError& error) { return WithTechnical(error.detail, error.technical); }

}  // namespace somvara
