#pragma once

#include <expat.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/sheet_scanner.h"
#include "workbook/package/zip_package.h"

namespace somvara {

// Element and attribute names without their namespace prefix ("x:row" -> "row");
// packages are written with and without prefixes.
inline const char* LocalName(const char* name)
{
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == ':')
            return p + 1;
    return name;
}

// Value of the attribute with the given local name, or nullptr.
inline const char* FindAttribute(const char** attributes, const char* local)
{
    for (; *attributes != nullptr; attributes += 2)
        if (std::strcmp(LocalName(attributes[0]), local) == 0)
            return attributes[1];
    return nullptr;
}

// Base of every expat handler: it owns the parser, refuses document type and entity
// declarations, and lets callbacks record an error instead of throwing through C.
class XmlHandler {
public:
    XmlHandler();
    virtual ~XmlHandler();
    XmlHandler(const XmlHandler&) = delete;
    XmlHandler& operator=(const XmlHandler&) = delete;

    XML_Parser parser() const { return parser_; }

    // Stops the parse; Feed reports `reason` at the current line, as damaged data unless told otherwise.
    void Abort(std::string reason, ReadErrorKind kind = ReadErrorKind::BadRecord);
    // Stops the parse because everything needed was read.
    void Finish();

    // Parses the stream until the handler suspends the parser (true) or the part or
    // the needed content ends (false). Throws ReadError, placed at the part and line,
    // on malformed XML or an abort.
    bool Feed(PartSource& stream);
    void SetMaxTokenBytes(std::uint64_t bytes) { maxTokenBytes_ = bytes; }

    // Starts over: a fresh parser state for a new stream.
    void Reset();

    // Whether the part being read goes through the sheet scanner rather than expat.
    bool scanned() const { return reader_ == Reader::Scanner; }

protected:
    // Sheet parts may be scanned instead of parsed: from the next part on, one whose first
    // chunk the scanner reads throughout is scanned, any other is parsed by expat whole.
    void UseSheetScanner(bool on);
    // Stops the parse after the current event; the next Feed goes on from there.
    void Suspend();

    virtual void OnStart(const char* name, const char** attributes) = 0;
    virtual void OnEnd(const char* name) = 0;
    virtual void OnText(const char* text, int length) = 0;

private:
    enum class Reader : std::uint8_t { Expat, Undecided, Scanner };

    void Install();
    void Decide(PartSource& stream);
    bool Scan(PartSource& stream);
    int CurrentLine() const;
    void Enter(const char* name, const char** attributes);
    void Leave(const char* name);
    void TooDeep();
    [[noreturn]] void FailAtLine(const PartSource& stream, ReadErrorKind kind, const std::string& detail) const;

    XML_Parser parser_;
    std::string abortReason_;
    ReadErrorKind abortKind_ = ReadErrorKind::BadRecord;
    bool aborted_ = false;
    bool finished_ = false;
    bool suspended_ = false;
    // any of the three set by a callback while scanning: one test per event
    bool interrupted_ = false;
    bool finalFed_ = false;
    std::uint64_t fed_ = 0;
    int depth_ = 0;
    std::uint64_t maxTokenBytes_ = std::uint64_t{16} << 20;
    std::unique_ptr<SheetScanner> scanner_;
    Reader reader_ = Reader::Expat;
    // the reads the scanner made before handing the part over, which expat gets first
    std::vector<std::size_t> firstReads_;
    std::size_t handedOver_ = 0;
};

// Parses a whole part with a handler that never suspends.
void ParseWholePart(const ZipPackage& package, const std::string& part, std::uint64_t maxBytes, XmlHandler& handler);

}  // namespace somvara
