#pragma once

#include <stdexcept>
#include <string>

namespace somvara::crypto {

enum class CryptoFault {
    PasswordProtected,  // needs a password other than the built-in default one
    Unsupported,        // an encryption this reader does not know
    Damaged,            // the encryption headers or the encrypted data do not fit together
};

// The one error of the decryption code: a fault, and a message in Lithuanian
// with English in parentheses, followed by what it concerns.
class CryptoError : public std::runtime_error {
public:
    CryptoError(CryptoFault fault, const std::string& subject = {});

    CryptoFault fault() const { return fault_; }
    const std::string& subject() const { return subject_; }

private:
    CryptoFault fault_;
    std::string subject_;
};

const char* FaultMessage(CryptoFault fault);

}  // namespace somvara::crypto
