#pragma once

#include <string>

namespace somvara {

// Why a file could not be opened or read, in Lithuanian for the common causes;
// other errors keep the system's own text.
std::string ReadFailureReason(int errorNumber);

}  // namespace somvara
