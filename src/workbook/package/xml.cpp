#include "workbook/package/xml.h"

#include <algorithm>
#include <new>

namespace somvara {
namespace {

// big chunks keep the inflate and parse loops tight
constexpr int kChunkBytes = 256 * 1024;
// no part of a workbook nests deeper than a few levels; expat keeps every open tag
constexpr int kMaxDepth = 256;

XmlHandler* Self(void* data) { return static_cast<XmlHandler*>(data); }

}  // namespace

XmlHandler::XmlHandler() : parser_(XML_ParserCreate(nullptr))
{
    if (parser_ == nullptr)
        throw std::bad_alloc();
    Install();
}

XmlHandler::~XmlHandler() { XML_ParserFree(parser_); }

void XmlHandler::Reset()
{
    XML_ParserReset(parser_, nullptr);
    aborted_ = finished_ = suspended_ = finalFed_ = false;
    abortReason_.clear();
    fed_ = 0;
    depth_ = 0;
    Install();
}

void XmlHandler::Install()
{
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(
        parser_,
        [](void* data, const XML_Char* name, const XML_Char** attributes) { Self(data)->Enter(name, attributes); },
        [](void* data, const XML_Char* name) { Self(data)->Leave(name); });
    XML_SetCharacterDataHandler(parser_,
                                [](void* data, const XML_Char* text, int length) { Self(data)->OnText(text, length); });
    // a package part never needs a DTD; refusing them keeps entity expansion out
    XML_SetStartDoctypeDeclHandler(parser_, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        Self(data)->Abort("a document type declaration is not allowed", ReadErrorKind::BadXml);
    });
    XML_SetEntityDeclHandler(parser_, [](void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                         const XML_Char*, const XML_Char*, const XML_Char*) {
        Self(data)->Abort("an entity declaration is not allowed", ReadErrorKind::BadXml);
    });
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

void XmlHandler::Enter(const char* name, const char** attributes)
{
    if (++depth_ > kMaxDepth) {
        Abort("elements are nested more than " + std::to_string(kMaxDepth) + " levels deep", ReadErrorKind::TooLarge);
        return;
    }
    OnStart(name, attributes);
}

void XmlHandler::Leave(const char* name)
{
    --depth_;
    OnEnd(name);
}

void XmlHandler::Abort(std::string reason, ReadErrorKind kind)
{
    if (aborted_ || finished_)
        return;
    aborted_ = true;
    abortReason_ = std::move(reason);
    abortKind_ = kind;
    XML_StopParser(parser_, XML_FALSE);
}

void XmlHandler::Finish()
{
    if (aborted_ || finished_)
        return;
    finished_ = true;
    XML_StopParser(parser_, XML_FALSE);
}

void XmlHandler::FailAtLine(const PartSource& stream, ReadErrorKind kind, const std::string& detail) const
{
    const auto line = static_cast<int>(XML_GetCurrentLineNumber(parser_));
    throw ReadError(kind, detail, ErrorPlace{{}, {}, {}, stream.name(), line});
}

bool XmlHandler::Feed(PartSource& stream)
{
    for (;;) {
        XML_Status status;
        if (suspended_) {
            suspended_ = false;
            status = XML_ResumeParser(parser_);
        } else if (finalFed_ || finished_) {
            return false;
        } else {
            // a small part needs no big buffer
            const int chunk = static_cast<int>(std::min<std::uint64_t>(kChunkBytes, stream.size() + 1024));
            void* buffer = XML_GetBuffer(parser_, chunk);
            if (buffer == nullptr)
                throw std::bad_alloc();
            const std::size_t got = stream.Read(static_cast<char*>(buffer), static_cast<std::size_t>(chunk));
            finalFed_ = got == 0;
            fed_ += got;
            status = XML_ParseBuffer(parser_, static_cast<int>(got), finalFed_ ? XML_TRUE : XML_FALSE);
        }
        if (status == XML_STATUS_SUSPENDED) {
            suspended_ = true;
            return true;
        }
        if (status == XML_STATUS_ERROR) {
            if (finished_)
                return false;
            if (aborted_)
                FailAtLine(stream, abortKind_, abortReason_);
            FailAtLine(stream, ReadErrorKind::BadXml, XML_ErrorString(XML_GetErrorCode(parser_)));
        }
        const XML_Index at = XML_GetCurrentByteIndex(parser_);
        if (at >= 0 && fed_ - static_cast<std::uint64_t>(at) > maxTokenBytes_)
            FailAtLine(stream, ReadErrorKind::TooLarge, "an XML token is too long");
    }
}

void ParseWholePart(const ZipPackage& package, const std::string& part, std::uint64_t maxBytes, XmlHandler& handler)
{
    PartStream stream(package, part, maxBytes);
    handler.SetMaxTokenBytes(package.limits().maxTokenBytes);
    try {
        while (handler.Feed(stream)) {
        }
    } catch (const ReadError& error) {
        package.Fail(error);
    }
}

}  // namespace somvara
