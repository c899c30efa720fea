#include "generation/outcome_text.h"

#include <new>

namespace somvara {

std::string LineReadText(std::size_t lineNumber) { return "Patikriname įrašus: " + std::to_string(lineNumber); }

std::string RowWrittenText(std::size_t rowNumber) { return "Eksportuojame " + std::to_string(rowNumber) + " įrašą"; }

std::string NoWorkbookText() { return "Excel dokumentas nepasirinktas"; }

std::string NoRowsText(const std::string& workbookName) { return '"' + workbookName + "\" faile įrašų nerasta."; }

std::string UnreadableFileText(const std::string& fileName) { return "Blogai užpildytas failas " + fileName; }

std::string UnwrittenFileText(const std::string& path) { return "Nepavyko įrašyti failo " + path; }

std::string FailureDetail(const std::exception& error, const std::string& doing)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return "nepakanka atminties " + doing;
    return error.what();
}

std::string ReadingText(const std::string& fileName) { return "skaitant " + fileName; }

std::string WritingText(const std::string& fileName) { return "rašant " + fileName; }

std::string ErrorText(const GenerationError& error)
{
    if (error.kind == GenerationErrorKind::DeclarationUnwritten)
        return UnwrittenFileText(error.file);
    return UnreadableFileText(error.file);
}

}  // namespace somvara
