#pragma once

#include <string>

#include "declaration/error.h"

namespace somvara {

// A file that could not be written: place().file is its path, reason() says why in Lithuanian.
class WriteError : public Error {
public:
    WriteError(const std::string& path, int errorNumber);
    WriteError(const std::string& path, const std::string& reason);
};

// Why a write failed, in words the user understands; unknown errors keep the system's text.
std::string WriteFailureReason(int errorNumber);

}  // namespace somvara
