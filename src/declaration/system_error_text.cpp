/*
 * Turns errno values into Lithuanian reasons for the user. A read failure is looked up in
 * ReadOnlyReason first, then in CommonReason, and gets the general text when neither has it;
 * FileFailureReason skips the first table. SystemErrorTechnical consults both tables and gives its
 * detail only for numbers missing from them.
 */
#include "declaration/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace somvara {
namespace {

constexpr const char* kSystemError = "sistemos klaida";

// nullptr means there is no text here, so the caller looks further.
const char* ReadOnlyReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return "tokio failo nėra";
    case EACCES:
    case EPERM: return "nėra leidimo skaityti";
    case EISDIR: return "tai aplankas, o ne failas";
    default: return nullptr;
    }
}

const char* CommonReason(int errorNumber)
{
    switch (errorNumber) {
    case EBUSY:
    case ETXTBSY: return "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą";
    case ENOTDIR: return "kelyje vietoj aplanko yra failas";
    case ENAMETOOLONG: return "per ilgas failo vardas";
    case ELOOP: return "per daug simbolinių nuorodų";
    case EIO: return "disko įvesties ar išvesties klaida";
    case EMFILE:
    case ENFILE: return "atverta per daug failų";
    case ENOMEM: return "trūksta atminties";
    default: return nullptr;
    }
}

}  // namespace

std::string ReadFailureReason(int errorNumber)
{
    if (const char* reason = ReadOnlyReason(errorNumber))
        return reason;
    return FileFailureReason(errorNumber);
}

std::string FileFailureReason(int errorNumber)
{
    const char* reason = CommonReason(errorNumber);
    // A std::string must not be built from a null pointer.
    return reason != nullptr ? reason : kSystemError;
}

std::string SystemFailureReason() { return kSystemError; }

bool FileInUse(int errorNumber) { return errorNumber == EBUSY || errorNumber == ETXTBSY; }

std::string SystemErrorTechnical(int errorNumber)
{
    // A case added to either table also silences this text. ENOSPC, which is in neither, gives
    // strerror's words and its number.
    if (ReadOnlyReason(errorNumber) != nullptr || CommonReason(errorNumber) != nullptr)
        return {};
    return std::string(std::strerror(errorNumber)) + " (errno " + std::to_string(errorNumber) + ")";
}

}  // namespace somvara
