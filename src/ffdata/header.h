#pragma once

#include <optional>
#include <string>

namespace somvara {

// Header values read back from a declaration document; no value when the
// document had no such field line.
struct DocumentHeader {
    std::optional<std::string> mmId;     // B_MM_ID
    std::optional<std::string> mmPavad;  // B_MM_Pavad
    std::optional<std::string> mmMetai;  // B_ML_Metai
};

// What the window (or the command line) holds: the payer's name as shown,
// the selected payer's code (none when no payer has one) and the tax year.
struct PayerSelection {
    std::string payerName;
    std::optional<std::string> payerCode;
    std::string year;
};

}  // namespace somvara
