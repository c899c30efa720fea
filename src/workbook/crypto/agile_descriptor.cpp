#include "workbook/crypto/agile_descriptor.h"

#include <expat.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "workbook/crypto/crypto_error.h"

namespace somvara::crypto {
namespace {

// expat joins namespace and local name with a space
constexpr std::string_view kKeyData = "http://schemas.microsoft.com/office/2006/encryption keyData";
constexpr std::string_view kPasswordKey = "http://schemas.microsoft.com/office/2006/keyEncryptor/password encryptedKey";

struct Collected {
    XML_Parser parser = nullptr;
    std::optional<XmlAttributes> keyData;
    std::optional<XmlAttributes> passwordKey;
};

XmlAttributes ToMap(const char** attributes)
{
    XmlAttributes map;
    for (; *attributes != nullptr; attributes += 2)
        map.emplace(attributes[0], attributes[1]);
    return map;
}

void XMLCALL OnStart(void* data, const char* name, const char** attributes)
{
    auto& collected = *static_cast<Collected*>(data);
    if (name == kKeyData && !collected.keyData)
        collected.keyData = ToMap(attributes);
    else if (name == kPasswordKey && !collected.passwordKey)
        collected.passwordKey = ToMap(attributes);
}

// a descriptor has no use for a document type, and its entities could expand without bound
void XMLCALL OnDoctype(void* data, const char*, const char*, const char*, int)
{
    XML_StopParser(static_cast<Collected*>(data)->parser, XML_FALSE);
}

struct FreeParser {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

AgileDescriptor ParseAgileDescriptor(ByteView xml)
{
    const std::unique_ptr<XML_ParserStruct, FreeParser> parser(XML_ParserCreateNS(nullptr, ' '));
    if (!parser)
        throw std::bad_alloc();
    Collected collected;
    collected.parser = parser.get();
    XML_SetUserData(parser.get(), &collected);
    XML_SetStartElementHandler(parser.get(), OnStart);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    if (xml.size() > static_cast<std::size_t>(INT32_MAX))
        throw CryptoError(CryptoFault::Damaged, "the encryption descriptor is too long");
    if (XML_Parse(parser.get(), reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()), XML_TRUE) !=
        XML_STATUS_OK)
        throw CryptoError(CryptoFault::Damaged, std::string("the encryption descriptor is not well-formed XML: ") +
                                                    XML_ErrorString(XML_GetErrorCode(parser.get())));
    if (!collected.keyData)
        throw CryptoError(CryptoFault::Damaged, "the encryption descriptor has no keyData");
    if (!collected.passwordKey)
        throw CryptoError(CryptoFault::Unsupported, "the package key is not encrypted with a password");
    return {std::move(*collected.keyData), std::move(*collected.passwordKey)};
}

}  // namespace somvara::crypto
