#pragma once

#include <string>

namespace somvara {

// Why a file could not be opened or read, in Lithuanian; a cause without words of its own
// reads "sistemos klaida", and SystemErrorTechnical gives the system's text for it.
std::string ReadFailureReason(int errorNumber);

// The causes that read the same whether a file was being read or written.
std::string FileFailureReason(int errorNumber);

// "sistemos klaida": the reason of an error that has no words of its own
std::string SystemFailureReason();

// Whether the error says another program holds the file (EBUSY, ETXTBSY).
bool FileInUse(int errorNumber);

// The system's own text of an error that the reasons above cannot name, for the technical
// line under them: "Operation not supported (errno 95)"; empty for the errors they name.
std::string SystemErrorTechnical(int errorNumber);

}  // namespace somvara
