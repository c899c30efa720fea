#include "workbook/package/xml.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace somvara {
namespace {

// big chunks keep the inflate and parse loops tight
constexpr int kChunkBytes = 256 * 1024;
// The bytes the scanner checks before any event, to hand the part to expat whole if it
// cannot read them. What only the start of a part may hold (a byte order mark, the XML
// declaration and its encoding) lies in them, and so must the root's start tag, which
// keeps a document type declaration there too. Past them the scanner reads on by itself:
// it gives expat's events for all it accepts and refuses all expat refuses (names outside
// ASCII aside), only its message and line for a fault may differ. The fuzz target asks
// for expat's very message on parts up to 64 KiB, so the window is no smaller.
constexpr std::size_t kCheckBytes = 64 * 1024;
// no part of a workbook nests deeper than a few levels; expat keeps every open tag
constexpr int kMaxDepth = 256;

XmlHandler* Self(void* data) { return static_cast<XmlHandler*>(data); }

// a small part needs no big buffer
std::size_t ChunkFor(const PartSource& stream)
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, stream.size() + 1024));
}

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
    aborted_ = finished_ = suspended_ = interrupted_ = finalFed_ = false;
    abortReason_.clear();
    fed_ = 0;
    depth_ = 0;
    Install();
    reader_ = scanner_ ? Reader::Undecided : Reader::Expat;
    firstReads_.clear();
    handedOver_ = 0;
    if (scanner_)
        scanner_->Reset();
}

void XmlHandler::UseSheetScanner(bool on)
{
    if (on && !scanner_)
        scanner_ = std::make_unique<SheetScanner>();
    else if (!on)
        scanner_.reset();
    reader_ = scanner_ ? Reader::Undecided : Reader::Expat;
    firstReads_.clear();
    handedOver_ = 0;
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
        TooDeep();
        return;
    }
    OnStart(name, attributes);
}

void XmlHandler::TooDeep()
{
    Abort("elements are nested more than " + std::to_string(kMaxDepth) + " levels deep", ReadErrorKind::TooLarge);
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
    aborted_ = interrupted_ = true;
    abortReason_ = std::move(reason);
    abortKind_ = kind;
    if (reader_ == Reader::Expat)
        XML_StopParser(parser_, XML_FALSE);
}

void XmlHandler::Finish()
{
    if (aborted_ || finished_)
        return;
    finished_ = interrupted_ = true;
    if (reader_ == Reader::Expat)
        XML_StopParser(parser_, XML_FALSE);
}

void XmlHandler::Suspend()
{
    if (reader_ == Reader::Expat)
        XML_StopParser(parser_, XML_TRUE);
    else
        suspended_ = interrupted_ = true;
}

int XmlHandler::CurrentLine() const
{
    return reader_ == Reader::Scanner ? scanner_->line() : static_cast<int>(XML_GetCurrentLineNumber(parser_));
}

void XmlHandler::FailAtLine(const PartSource& stream, ReadErrorKind kind, const std::string& detail) const
{
    const auto line = CurrentLine();
    throw ReadError(kind, detail, ErrorPlace{{}, {}, {}, stream.name(), line});
}

void XmlHandler::Decide(PartSource& stream)
{
    // the first bytes decide, before any event: scanned when the scanner reads all of them,
    // else expat parses the part from its first byte
    while (!scanner_->ended() && scanner_->bufferedBytes() < kCheckBytes) {
        const std::size_t chunk = ChunkFor(stream);
        const std::size_t got = stream.Read(scanner_->Space(chunk), chunk);
        scanner_->Append(got);
        firstReads_.push_back(got);
    }
    reader_ = scanner_->Check(kCheckBytes) ? Reader::Scanner : Reader::Expat;
    if (reader_ == Reader::Scanner)
        firstReads_.clear();
}

bool XmlHandler::Scan(PartSource& stream)
{
    suspended_ = false;
    interrupted_ = aborted_ || finished_;
    if (finished_ || finalFed_)
        return false;
    SheetScanner& scanner = *scanner_;
    for (;;) {
        switch (scanner.Next()) {
        case SheetScanner::Token::StartTag:
            // the scanner counts the open elements as Enter does
            if (scanner.depth() > kMaxDepth)
                TooDeep();
            else
                OnStart(scanner.name(), scanner.attributes());
            break;
        case SheetScanner::Token::EmptyTag:
            // as expat does, the end of an empty element follows even a stop at its start
            if (scanner.depth() >= kMaxDepth)
                TooDeep();
            else
                OnStart(scanner.name(), scanner.attributes());
            OnEnd(scanner.name());
            break;
        case SheetScanner::Token::EndTag: OnEnd(scanner.name()); break;
        case SheetScanner::Token::Text: OnText(scanner.text(), scanner.textLength()); break;
        case SheetScanner::Token::NeedMore: {
            if (scanner.pendingBytes() > maxTokenBytes_)
                FailAtLine(stream, ReadErrorKind::TooLarge, "an XML token is too long");
            scanner.Compact();
            const std::size_t chunk = ChunkFor(stream);
            const std::size_t got = stream.Read(scanner.Space(chunk), chunk);
            fed_ += got;
            scanner.Append(got);
            continue;
        }
        case SheetScanner::Token::End: finalFed_ = true; return false;
        case SheetScanner::Token::Error: FailAtLine(stream, ReadErrorKind::BadXml, XML_ErrorString(scanner.error()));
        case SheetScanner::Token::Skipped: break;
        }
        if (interrupted_) {
            if (aborted_)
                FailAtLine(stream, abortKind_, abortReason_);
            return !finished_;
        }
    }
}

bool XmlHandler::Feed(PartSource& stream)
{
    if (reader_ == Reader::Undecided)
        Decide(stream);
    if (reader_ == Reader::Scanner)
        return Scan(stream);
    for (;;) {
        XML_Status status;
        if (suspended_) {
            suspended_ = false;
            status = XML_ResumeParser(parser_);
        } else if (finalFed_ || finished_) {
            return false;
        } else {
            // the bytes the scanner read first, when it handed the part over, in the same
            // reads, as expat's verdict on a fault may depend on where its input breaks
            const bool handingOver = handedOver_ < firstReads_.size();
            const std::size_t chunk =
                handingOver ? std::max<std::size_t>(firstReads_[handedOver_], 1) : ChunkFor(stream);
            void* buffer = XML_GetBuffer(parser_, static_cast<int>(chunk));
            if (buffer == nullptr)
                throw std::bad_alloc();
            std::size_t got = 0;
            if (handingOver) {
                got = firstReads_[handedOver_++];
                std::memcpy(buffer, scanner_->buffered() + fed_, got);  // fed_: the bytes expat has had
            } else {
                got = stream.Read(static_cast<char*>(buffer), chunk);
            }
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
