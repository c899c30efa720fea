#include "declaration/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace somvara {

std::string ReadFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return "tokio failo nėra";
    case EACCES:
    case EPERM: return "nėra leidimo skaityti";
    case EISDIR: return "tai aplankas, o ne failas";
    default: return FileFailureReason(errorNumber);
    }
}

std::string FileFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOTDIR: return "kelyje vietoj aplanko yra failas";
    case ENAMETOOLONG: return "per ilgas failo vardas";
    case ELOOP: return "per daug simbolinių nuorodų";
    case EIO: return "disko įvesties ar išvesties klaida";
    case EMFILE:
    case ENFILE: return "atverta per daug failų";
    case ENOMEM: return "trūksta atminties";
    default: return std::strerror(errorNumber);
    }
}

}  // namespace somvara
