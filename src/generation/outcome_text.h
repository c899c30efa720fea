#pragma once

#include <string>

#include "generation/generation.h"

namespace somvara {

// What the window and the command line say of a generation's outcome, in Lithuanian.

// "Excel dokumentas nepasirinktas"
std::string NoWorkbookText();

// "\"knyga.xlsx\" faile įrašų nerasta."
std::string NoRowsText(const std::string& workbookName);

// "Blogai užpildytas failas knyga.xlsx": a workbook or a declaration that cannot be read.
std::string UnreadableFileText(const std::string& fileName);

// "Nepavyko įrašyti failo /kelias/GPM312.ffdata"
std::string UnwrittenFileText(const std::string& path);

// The message of a failed generation, naming its file; error.detail goes under it.
std::string ErrorText(const GenerationError& error);

}  // namespace somvara
