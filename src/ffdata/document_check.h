#pragma once

#include <string>
#include <string_view>

namespace somvara {

// What the start of a document shows about it as a declaration document.
enum class PrologVerdict { NeedMore, Declaration, OtherEncoding, OtherRoot };

struct PrologFinding {
    PrologVerdict verdict = PrologVerdict::NeedMore;
    std::string name;  // the encoding or the root element named, when known
};

// Looks past the XML declaration, comments, processing instructions and the document
// type to the root element. `complete` tells that no more text follows.
PrologFinding ExamineProlog(std::string_view text, bool complete);

// True when the first bytes of a file are those of UTF-16 text, with or without a byte-order mark.
bool LooksLikeUtf16(std::string_view head);

}  // namespace somvara
