#include "workbook/crypto/crypto_error.h"

namespace somvara::crypto {
namespace {

std::string FullMessage(CryptoFault fault, const std::string& subject)
{
    std::string message = FaultMessage(fault);
    if (!subject.empty())
        message += ": " + subject;
    return message;
}

}  // namespace

const char* FaultMessage(CryptoFault fault)
{
    switch (fault) {
    case CryptoFault::PasswordProtected:
        return "darbaknygė apsaugota slaptažodžiu (the workbook is protected by a password)";
    case CryptoFault::Unsupported:
        return "nepalaikomas darbaknygės šifravimas (the workbook is encrypted in an unsupported way)";
    case CryptoFault::Damaged:
        return "sugadinti darbaknygės šifravimo duomenys (the encryption data of the workbook is damaged)";
    }
    return "darbaknygė užšifruota (the workbook is encrypted)";
}

CryptoError::CryptoError(CryptoFault fault, const std::string& subject)
    : std::runtime_error(FullMessage(fault, subject)), fault_(fault), subject_(subject)
{
}

}  // namespace somvara::crypto
