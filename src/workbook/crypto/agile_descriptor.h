#pragma once

#include <map>
#include <string>

#include "workbook/crypto/primitives.h"

namespace somvara::crypto {

using XmlAttributes = std::map<std::string, std::string>;

// The two elements of an agile encryption descriptor that opening needs: the
// package's keyData and the password key encryptor's encryptedKey.
struct AgileDescriptor {
    XmlAttributes keyData;
    XmlAttributes passwordKey;
};

// Parses the XML; throws CryptoError when it is malformed or lacks either element.
AgileDescriptor ParseAgileDescriptor(ByteView xml);

}  // namespace somvara::crypto
