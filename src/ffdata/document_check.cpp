/*
 * Classifies the start of an XML document by its declared encoding and the name of its root
 * element. ExamineProlog skips one prolog construct per pass, with i as its position, and hands
 * the XML declaration to EncodingOf and a document type to DoctypeEnd. No state survives a call,
 * so a caller that got NeedMore passes the text again from its beginning, with more of it.
 * LooksLikeUtf16 is a separate test on the raw leading bytes.
 */
#include "ffdata/document_check.h"

#include <cctype>

namespace somvara {
namespace {

bool XmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // tolower is undefined for negative values, hence the casts for bytes above 0x7F.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value of `encoding="..."` in an XML declaration, empty when it names none.
std::string_view EncodingOf(std::string_view declaration)
{
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    while (at < declaration.size() && (XmlSpace(declaration[at]) || declaration[at] == '='))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return {};
    return declaration.substr(at + 1, end - at - 1);
}

// End of a document type declaration, past its internal subset in brackets.
std::size_t DoctypeEnd(std::string_view text)
{
    // A '>' inside the brackets ends only an inner declaration: in "<!DOCTYPE a [<!ELEMENT b
    // ANY>]>" the first '>' is met at depth 1 and passed over, the last at depth 0.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']')
            --depth;
        else if (text[i] == '>' && depth <= 0)
            return i + 1;
    }
    return std::string_view::npos;
}

}  // namespace

PrologFinding ExamineProlog(std::string_view text, bool complete)
{
    // Once the text is complete, waiting cannot settle an empty or unfinished prolog, so the
    // needMore returns then mean OtherRoot with no name.
    PrologFinding needMore{complete ? PrologVerdict::OtherRoot : PrologVerdict::NeedMore, {}};
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && XmlSpace(text[i]))
            ++i;
        const std::string_view rest = text.substr(i);
        if (rest.empty())
            return needMore;
        if (rest[0] != '<')
            return {PrologVerdict::OtherRoot, {}};
        if (rest.size() < 4 && !complete)
            return needMore;  // too short to tell a comment from a tag
        std::size_t end = std::string_view::npos;
        if (rest.starts_with("<?")) {
            end = rest.find("?>");
            if (end == std::string_view::npos)
                return needMore;
            const std::string_view instruction = rest.substr(0, end);
            // The blank required after "<?xml" keeps an xml-stylesheet instruction, with '-' at
            // that place, from being read as the declaration.
            if (instruction.starts_with("<?xml") && instruction.size() > 5 && XmlSpace(instruction[5])) {
                const std::string_view encoding = EncodingOf(instruction);
                if (!encoding.empty() && !EqualIgnoringCase(encoding, "UTF-8"))
                    return {PrologVerdict::OtherEncoding, std::string(encoding)};
            }
            end += 2;
        } else if (rest.starts_with("<!--")) {
            end = rest.find("-->", 4);
            if (end == std::string_view::npos)
                return needMore;
            end += 3;
        } else if (rest.starts_with("<!")) {
            end = DoctypeEnd(rest);
            if (end == std::string_view::npos)
                return needMore;
        } else {
            std::size_t nameEnd = 1;
            while (nameEnd < rest.size() && !XmlSpace(rest[nameEnd]) && rest[nameEnd] != '>' && rest[nameEnd] != '/')
                ++nameEnd;
            // A name touching the end of the text may go on in the next piece: "<FFDa" can still
            // become FFData.
            if (nameEnd == rest.size() && !complete)
                return needMore;
            const std::string_view name = rest.substr(1, nameEnd - 1);
            if (name == "FFData")
                return {PrologVerdict::Declaration, {}};
            return {PrologVerdict::OtherRoot, std::string(name)};
        }
        // end counts from the start of rest, not of text, so it is added to i.
        i += end;
    }
}

// Fewer than two bytes without a mark give false, and so do two zero bytes.
bool LooksLikeUtf16(std::string_view head)
{
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return true;
    // "<" of ASCII text next to a zero byte
    return head.size() >= 2 && (head[0] == '\0') != (head[1] == '\0');
}

}  // namespace somvara
