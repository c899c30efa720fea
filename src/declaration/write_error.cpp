#include "declaration/write_error.h"

#include <cerrno>

#include "declaration/system_error_text.h"

namespace somvara {

std::string WriteFailureReason(int errorNumber)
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
    default: return FileFailureReason(errorNumber);
    }
}

WriteError::WriteError(const std::string& path, int errorNumber) : WriteError(path, WriteFailureReason(errorNumber)) {}

WriteError::WriteError(const std::string& path, const std::string& reason) : Error(reason, ErrorPlace{path, {}, {}}) {}

}  // namespace somvara
