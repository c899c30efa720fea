#include "workbook/decryption_error.h"

namespace somvara {

ReadError AsReadError(const crypto::CryptoError& error, const ErrorPlace& place)
{
    switch (error.fault()) {
    case crypto::CryptoFault::PasswordProtected:
        return ReadError(ReadErrorKind::PasswordProtected, error.subject(), place);
    case crypto::CryptoFault::Unsupported:
        return ReadError(ReadErrorKind::UnsupportedEncryption, error.subject(), place);
    case crypto::CryptoFault::Damaged: break;
    }
    return ReadError(ReadErrorKind::DamagedPackage, "encryption: " + error.subject(), place);
}

}  // namespace somvara
