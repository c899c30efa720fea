#pragma once

#include <string>

#include "declaration/error.h"

namespace somvara {

// A file that could not be written: place().file is its path, reason() says why in Lithuanian,
// technical() the system's text when the reason cannot name the cause.
class WriteError : public Error {
public:
    WriteError(const std::string& path, int errorNumber);
    WriteError(const std::string& path, const std::string& reason, std::string technical = {});
};

// Why a write failed, in words the user understands; a cause without words of its own reads
// "sistemos klaida".
std::string WriteFailureReason(int errorNumber);

}  // namespace somvara
