/*
 * Finds the payer code and year of each page by searching a declaration document line by line,
 * without parsing it as XML. Feed cuts chunks into lines and holds an unfinished one in
 * `pending_`; Line tracks the kind of page it is in and stores the values found there. Finish must
 * follow the last Feed, before the results are read. ScanPageFields does all this for a file.
 */
#include "summary/page_fields.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "declaration/error.h"
#include "declaration/read_only_file.h"
#include "declaration/path_text.h"
#include "declaration/system_error_text.h"
#include "declaration/text.h"

namespace somvara {
namespace {

// the text of a field line after its marker, cut as the reader cuts it
std::optional<std::string> FieldValue(std::string_view line, std::string_view marker)
{
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(at + marker.size());
    // Drops the rest of the opening tag: with ">123</" after the marker this leaves "123</", and
    // the cut at "</" gives "123". A line with the marker but no "</" gives an empty text, not
    // none.
    if (const std::size_t close = rest.find('>'); close != std::string_view::npos)
        rest.remove_prefix(close + 1);
    const std::size_t end = rest.find("</");
    return std::string(Trim(end == std::string_view::npos ? std::string_view{} : rest.substr(0, end)));
}

}  // namespace

void PageFieldScanner::Feed(std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        // A line wholly inside this chunk is passed on without a copy. The "\n" of "\r\n" yields
        // one more, empty line, in which Line finds nothing.
        if (pending_.empty()) {
            Line(text.substr(start, i - start));
        } else {
            pending_.append(text.substr(start, i - start));
            Line(pending_);
            pending_.clear();
        }
        start = i + 1;
    }
    pending_.append(text.substr(start));
}

void PageFieldScanner::Finish()
{
    Line(pending_);
    pending_.clear();
}

void PageFieldScanner::Line(std::string_view line)
{
    if (line.find("<Page ") != std::string_view::npos) {
        if (line.find("PageDefName=\"GPM312\"") != std::string_view::npos) {
            page_ = Page::Header;
        } else {
            page_ = Page::Annex;
            // The entry is made as the page starts, so back() is valid for the fields that follow,
            // and a page without them keeps its place.
            annexPages_.emplace_back();
        }
        return;
    }
    if (page_ == Page::None)
        return;
    if (auto id = FieldValue(line, "Name=\"B_MM_ID\"")) {
        if (page_ == Page::Header)
            headerId_ = std::move(id);
        else
            annexPages_.back().id = std::move(*id);
    } else if (auto year = FieldValue(line, "Name=\"B_ML_Metai\"")) {
        if (page_ == Page::Header)
            headerYear_ = std::move(year);
        else
            annexPages_.back().year = std::move(*year);
    }
}

HeaderValues PageFieldScanner::HeaderPage(const DocumentHeader& read) const
{
    // A field that is present but empty on the header page still wins over the reader's value. The
    // name comes from the reader alone, as Line does not collect it.
    return {headerId_.value_or(read.mmId.value_or("")), read.mmPavad.value_or(""),
            headerYear_.value_or(read.mmMetai.value_or(""))};
}

PageFieldScanner ScanPageFields(const std::filesystem::path& file)
{
    PageFieldScanner scanner;
    const ReadOnlyFile input(file);
    if (input.error() != 0)
        throw Error(Utf8Path(file) + ": " + ReadFailureReason(input.error()));
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::uint64_t at = 0;;) {
        const std::int64_t got = input.ReadAt(at, buffer.data(), buffer.size());
        if (got < 0)
            throw Error(Utf8Path(file) + ": " + ReadFailureReason(errno));
        if (got == 0)
            break;
        at += static_cast<std::uint64_t>(got);
        // A chunk may end in the middle of a line; Feed keeps that part and joins it with the next
        // chunk.
        scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    scanner.Finish();
    return scanner;
}

}  // namespace somvara
