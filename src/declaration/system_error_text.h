#pragma once

#include <string>

namespace somvara {

// Why a file could not be opened or read, in Lithuanian for the common causes;
// other errors keep the system's own text.
std::string ReadFailureReason(int errorNumber);

// The causes that read the same whether a file was being read or written;
// other errors keep the system's own text.
std::string FileFailureReason(int errorNumber);

}  // namespace somvara
