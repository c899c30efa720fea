#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "generation/generation.h"

namespace somvara {

// What the window and the command line say of a generation, in Lithuanian.

// "Patikriname įrašus: 12", while the sheets are read
std::string LineReadText(std::size_t lineNumber);

// "Eksportuojame 3 įrašą", while the declaration is written
std::string RowWrittenText(std::size_t rowNumber);

// "Excel dokumentas nepasirinktas"
std::string NoWorkbookText();

// "\"knyga.xlsx\" faile įrašų nerasta."
std::string NoRowsText(const std::string& workbookName);

// "Pasirinkite išmokų mokėtoją."
std::string NoPayerText();

// "Papildoma deklaracija pateikta mokėtojo 304567891 už 2024 m., o pasirinktas 111111111 už 2025 m. ..."
std::string OtherPayerText(const DocumentHeader& supplement, const PayerSelection& selected);

// Why a workbook gave no lines, the line under NoRowsText: the sheets looked for and those it
// has when neither is there, the missing one otherwise; empty when both are there.
std::string NoRowsReason(const GenerationOutcome& outcome);

// "lapo „GPM312 U“ darbaknygėje nėra", beside a written declaration's rows; empty when both are there.
std::string MissingSheetsText(const std::vector<std::string>& missing);

// "Blogai užpildytas failas knyga.xlsx": a workbook or a declaration that cannot be read.
std::string UnreadableFileText(const std::string& fileName);

// "Nepavyko įrašyti failo /kelias/GPM312.ffdata"
std::string UnwrittenFileText(const std::string& path);

// The line under a failure's message: the error's own text, or for running out of memory
// "nepakanka atminties skaitant knyga.xlsx", naming what was being done; an error of no
// reason of its own reads "nenumatyta klaida skaitant knyga.xlsx".
std::string FailureDetail(const std::exception& error, const std::string& doing);

// What support needs beyond that line: the error's technical detail, or the text of an
// error that has no Lithuanian reason; empty when there is none.
std::string FailureTechnical(const std::exception& error);

// The reason, then "Techninė informacija: …" on a line of its own when there is any.
std::string WithTechnical(const std::string& reason, const std::string& technical);

// "GPM312.ffdata: failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą"
std::string FileInUseText(const std::string& file);

// "skaitant knyga.xlsx", "rašant GPM312.ffdata": what FailureDetail names
std::string ReadingText(const std::string& fileName);
std::string WritingText(const std::string& fileName);

// "Ankstesnis failas perkeltas į /kelias/formos/ankstesnės/GPM312 … .ffdata"
std::string KeptFileText(const std::string& path);

// The message of a failed generation, naming its file; ErrorDetail goes under it.
std::string ErrorText(const GenerationError& error);

// Under it: error.detail, then its technical line.
std::string ErrorDetail(const GenerationError& error);

}  // namespace somvara
