#include "generation/outcome_text.h"

namespace somvara {

std::string LineReadText(std::size_t lineNumber) { return "Patikriname įrašus: " + std::to_string(lineNumber); }

std::string RowWrittenText(std::size_t rowNumber) { return "Eksportuojame " + std::to_string(rowNumber) + " įrašą"; }

std::string NoWorkbookText() { return "Excel dokumentas nepasirinktas"; }

std::string NoRowsText(const std::string& workbookName) { return '"' + workbookName + "\" faile įrašų nerasta."; }

std::string NoPayerText() { return "Pasirinkite išmokų mokėtoją."; }

namespace {

// "mokėtojo CODE už YEAR m.", leaving out what is empty
std::string PayerAndYear(const std::string& code, const std::string& year)
{
    std::string text = code;
    if (!year.empty())
        text += (text.empty() ? "už " : " už ") + year + " m.";
    return text;
}

}  // namespace

std::string OtherPayerText(const DocumentHeader& supplement, const PayerSelection& selected)
{
    const std::string chosen = PayerAndYear(selected.payerCode.value_or(""), selected.year);
    return "Papildoma deklaracija pateikta mokėtojo " +
           PayerAndYear(supplement.mmId.value_or(""), supplement.mmMetai.value_or("")) + ", o pasirinktas " + chosen +
           (chosen.ends_with('.') ? " " : ". ") + "Pasirinkite tą patį mokėtoją ir metus.";
}

std::string UnreadableFileText(const std::string& fileName) { return "Blogai užpildytas failas " + fileName; }

std::string UnwrittenFileText(const std::string& path) { return "Nepavyko įrašyti failo " + path; }

std::string ErrorText(const GenerationError& error)
{
    if (error.kind == GenerationErrorKind::DeclarationUnwritten)
        return UnwrittenFileText(error.file);
    return UnreadableFileText(error.file);
}

}  // namespace somvara
