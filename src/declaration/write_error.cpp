/*
 * Turns the errno of a failed write into a Lithuanian reason and builds WriteError from it.
 * Wordings that fit only writing are looked up first; a null from that lookup hands the number on
 * to FileFailureReason, whose causes read the same for reading.
 */
#include "declaration/write_error.h"

#include <cerrno>

#include "declaration/system_error_text.h"

namespace somvara {
namespace {

const char* WriteOnlyReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return "diske nebeliko vietos";
#ifdef EDQUOT  // Windows reports a used-up quota as a full disk
    case EDQUOT: return "išnaudota disko vietos kvota";
#endif
    case EFBIG: return "failas per didelis";
    case EACCES:
    case EPERM: return "nėra leidimo rašyti";
    case EROFS: return "diskas skirtas tik skaityti";
    case ENOENT: return "aplankas neegzistuoja";
    case EISDIR: return "tokiu vardu jau yra aplankas";
    default: return nullptr;
    }
}

}  // namespace

std::string WriteFailureReason(int errorNumber)
{
    if (const char* reason = WriteOnlyReason(errorNumber))
        return reason;
    return FileFailureReason(errorNumber);
}

// The system's text is added only for numbers the write-only lookup does not know: ENOSPC leaves
// technical empty, any other goes to SystemErrorTechnical.
WriteError::WriteError(const std::string& path, int errorNumber)
    : WriteError(path, WriteFailureReason(errorNumber),
                 WriteOnlyReason(errorNumber) != nullptr ? std::string() : SystemErrorTechnical(errorNumber))
{
}

WriteError::WriteError(const std::string& path, const std::string& reason, std::string technical)
    : Error(reason, ErrorPlace{path, {}, {}}, std::move(technical))
{
}

}  // namespace somvara
