#include "ffdata/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "declaration/annex.h"
#include "declaration/error.h"
#include "declaration/read_only_file.h"
#include "declaration/system_error_text.h"
#include "declaration/text.h"
#include "ffdata/document_check.h"

namespace somvara {
namespace {

enum class Target { MmId, MmPavad, MlMetai, L, U };

struct Marker {
    std::string text;
    std::size_t k;  // characters removed after the marker's first one
    Target target;
    Slot slot = Slot::Identifier;  // of an L or U row
    bool completesRow = false;     // the row's last field: the row is done
};

constexpr std::string_view kNameStart = "Name=\"";
// a row marker is cut nine characters on from its start: past "Name=\"L1-", before the
// hyphen of "Name=\"L10-"
constexpr std::size_t kRowMarkerK = 8;

void AddRowMarkers(std::vector<Marker>& markers, const Annex& annex, Target target)
{
    for (int field = 1; field <= annex.fieldsPerRow; ++field)
        if (const SlotField* carried = annex.CarriedBy(field))
            markers.push_back({std::string(kNameStart) + annex.fieldPrefix + std::to_string(field) + "-", kRowMarkerK,
                               target, carried->slot, field == annex.LastCarriedField()});
}

// tested in this order; the first one found in a line decides
const std::vector<Marker>& Markers()
{
    static const std::vector<Marker> markers = [] {
        std::vector<Marker> all{
            {"Name=\"B_MM_ID\"", 12, Target::MmId},
            {"Name=\"B_MM_Pavad\"", 15, Target::MmPavad},
            {"Name=\"B_ML_Metai\"", 15, Target::MlMetai},
        };
        AddRowMarkers(all, kAnnexL, Target::L);
        AddRowMarkers(all, kAnnexU, Target::U);
        return all;
    }();
    return markers;
}

// The element text after the marker at `position`: past the first ">", up to the first "</".
std::string_view CutValue(std::string_view line, std::size_t position, std::size_t k)
{
    std::string_view rest = line.substr(std::min(line.size(), position + 1 + k));
    std::size_t close = rest.find('>');
    if (close != std::string_view::npos)
        rest.remove_prefix(close + 1);
    std::size_t end = rest.find("</");
    if (end == std::string_view::npos)
        return {};
    return rest.substr(0, end);
}

// A value as it may go into a new document: no character XML forbids, no markup that
// a hand-edited file left raw, and trimmed last (a reference to a forbidden character
// becomes a blank).
std::string StoredValue(std::string_view cut) { return std::string(Trim(EscapeStrayMarkup(CleanText(cut)))); }

class FieldLines {
public:
    FieldLines(RowLists& lists, DocumentHeader& header) : lists_(lists), header_(header) {}

    void Line(std::string_view line)
    {
        // every marker starts with Name=" so only those places need a closer look
        starts_.clear();
        for (std::size_t at = line.find(kNameStart); at != std::string_view::npos; at = line.find(kNameStart, at + 1))
            starts_.push_back(at);
        if (starts_.empty())
            return;
        for (const Marker& marker : markers_) {
            for (std::size_t position : starts_) {
                if (line.substr(position).starts_with(marker.text)) {
                    Store(marker, StoredValue(CutValue(line, position, marker.k)));
                    return;
                }
            }
        }
    }

private:
    void Store(const Marker& marker, std::string value)
    {
        switch (marker.target) {
        case Target::MmId: header_.mmId = std::move(value); break;
        case Target::MmPavad: header_.mmPavad = std::move(value); break;
        case Target::MlMetai: header_.mmMetai = std::move(value); break;
        case Target::L:
            rowL_.slot(marker.slot) = std::move(value);
            if (marker.completesRow)
                CompleteRow(lists_.EilutesL, rowL_);
            break;
        case Target::U:
            rowU_.slot(marker.slot) = std::move(value);
            if (marker.completesRow)
                CompleteRow(lists_.EilutesU, rowU_);
            break;
        }
    }

    // a row is read back only when it has a name; either way the next row starts
    // empty, so a field missing from it never takes another row's value
    static void CompleteRow(TEilutes& list, TEilute& row)
    {
        if (!row.slot(Slot::Name).empty())
            list.push_back(row);
        row = TEilute{};
    }

    RowLists& lists_;
    DocumentHeader& header_;
    const std::vector<Marker>& markers_ = Markers();
    TEilute rowL_;
    TEilute rowU_;
    std::vector<std::size_t> starts_;
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kLongestProlog = 1 << 20;
// far more than a field line of any declaration takes, its value a cell's text escaped
constexpr std::size_t kLongestLine = 1 << 20;

// Takes a document in pieces of any size, checks that it is a UTF-8 declaration
// document and reads its field lines into lists of its own; Commit hands them over.
class DocumentParser {
public:
    explicit DocumentParser(std::string file, const DocumentHeader& header)
        : file_(std::move(file)), header_(header), fields_(read_, header_)
    {
    }

    void Feed(std::string_view piece)
    {
        if (!started_) {
            const std::size_t take = std::min(piece.size(), kBom.size() - start_.size());
            start_.append(piece.substr(0, take));
            piece.remove_prefix(take);
            if (start_.size() < kBom.size())
                return;
            Start();
        }
        bytes_ += piece.size();
        Split(piece);
    }

    void Finish(RowLists& lists, DocumentHeader& header)
    {
        if (!started_)
            Start();  // a file shorter than a byte-order mark
        if (bytes_ == 0)
            Fail("failas tuščias");
        if (!partial_.empty() || !prologDone_) {
            std::string last;
            last.swap(partial_);
            Line(last);
        }
        if (!prologDone_)
            Examine(true);
        Commit(read_.EilutesL, lists.EilutesL);
        Commit(read_.EilutesU, lists.EilutesU);
        header = std::move(header_);
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw Error(reason, ErrorPlace{file_, {}, {}}); }

    void Start()
    {
        started_ = true;
        if (LooksLikeUtf16(start_))
            Fail("failas užrašytas UTF-16 koduote, o turi būti UTF-8");
        std::string_view first = start_;
        if (first.starts_with(kBom))
            first.remove_prefix(kBom.size());
        bytes_ += first.size();
        Split(first);
    }

    void Split(std::string_view piece)
    {
        if (skipLf_ && !piece.empty() && piece.front() == '\n')
            piece.remove_prefix(1);
        skipLf_ = false;
        while (!piece.empty()) {
            const std::size_t end = piece.find_first_of("\r\n");
            if (end == std::string_view::npos) {
                // a start that is no declaration is refused before the rest is read
                if (!prologDone_)
                    ExamineUnfinishedLine(piece);
                if (partial_.size() + piece.size() > kLongestLine)
                    FailLongLine(lineNumber_ + 1);
                partial_.append(piece);
                return;
            }
            if (partial_.empty()) {
                Line(piece.substr(0, end));
            } else {
                partial_.append(piece.substr(0, end));
                std::string line;
                line.swap(partial_);
                Line(line);
            }
            std::size_t next = end + 1;
            if (piece[end] == '\r') {
                if (next == piece.size())
                    skipLf_ = true;  // the LF of this CR LF may start the next piece
                else if (piece[next] == '\n')
                    ++next;
            }
            piece.remove_prefix(next);
        }
    }

    [[noreturn]] void FailLongLine(std::size_t lineNumber) const
    {
        throw Error("deklaracijos " + std::to_string(lineNumber) + " eilutė per ilga (daugiau nei " +
                        std::to_string(kLongestLine >> 20) + " MiB)",
                    ErrorPlace{file_, {}, {}, {}, static_cast<int>(std::min<std::size_t>(lineNumber, INT_MAX))});
    }

    // The prolog so far with the line that goes on, no more of it than the prolog may take.
    void ExamineUnfinishedLine(std::string_view more)
    {
        std::string line = partial_.substr(0, kLongestProlog + 1);
        line.append(more.substr(0, kLongestProlog + 1 - line.size()));
        const std::string start = prolog_ + line;
        const PrologFinding finding = ExamineProlog(start, start.size() > kLongestProlog);
        // bytes that are no UTF-8 are named when their line is read, or it is too long
        if (finding.verdict != PrologVerdict::NeedMore && FindInvalidUtf8(line) == std::string_view::npos)
            Judge(finding);
    }

    void Line(std::string_view line)
    {
        ++lineNumber_;
        if (line.size() > kLongestLine)
            FailLongLine(lineNumber_);
        // a CR or LF never occurs inside a UTF-8 sequence, so each line is checked alone
        if (FindInvalidUtf8(line) != std::string_view::npos)
            Fail("failas nėra UTF-8 tekstas (netinkami baitai " + std::to_string(lineNumber_) + " eilutėje)");
        if (!prologDone_) {
            prolog_.append(line);
            prolog_ += '\n';
            Examine(false);
        }
        fields_.Line(line);
    }

    void Examine(bool complete) { Judge(ExamineProlog(prolog_, complete || prolog_.size() > kLongestProlog)); }

    void Judge(const PrologFinding& finding)
    {
        switch (finding.verdict) {
        case PrologVerdict::NeedMore: return;
        case PrologVerdict::Declaration: break;
        case PrologVerdict::OtherEncoding: Fail("failas užrašytas koduote „" + finding.name + "“, o turi būti UTF-8");
        case PrologVerdict::OtherRoot: Fail("failas nėra FFData dokumentas");
        }
        prologDone_ = true;
        prolog_.clear();
        prolog_.shrink_to_fit();
    }

    static void Commit(TEilutes& read, TEilutes& list)
    {
        if (list.empty()) {
            list = std::move(read);
            return;
        }
        for (const TEilute& row : read)
            list.push_back(row);
    }

    std::string file_;
    DocumentHeader header_;
    RowLists read_;
    FieldLines fields_;
    std::string start_;  // first bytes, until a byte-order mark can be told
    bool started_ = false;
    std::size_t bytes_ = 0;  // bytes of text after the byte-order mark
    std::string partial_;    // a line that goes on in the next piece
    bool skipLf_ = false;
    std::size_t lineNumber_ = 0;
    std::string prolog_;
    bool prologDone_ = false;
};

[[noreturn]] void FailReading(const std::filesystem::path& file, int error)
{
    if (FileInUse(error))
        throw FileInUseError(file.string());
    throw Error("nepavyksta perskaityti deklaracijos: " + ReadFailureReason(error), ErrorPlace{file.string(), {}, {}},
                SystemErrorTechnical(error));
}

}  // namespace

void ImportFFDataText(std::string_view text, RowLists& lists, DocumentHeader& header, const std::string& file)
{
    DocumentParser parser(file, header);
    parser.Feed(text);
    parser.Finish(lists, header);
}

void ImportFFData(const std::filesystem::path& file, RowLists& lists, DocumentHeader& header)
{
    // read in pieces: a long document is never held whole beside its rows
    DocumentParser parser(file.string(), header);
    const ReadOnlyFile input(file);
    if (input.error() != 0)
        FailReading(file, input.error());
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::uint64_t at = 0;;) {
        const std::int64_t got = input.ReadAt(at, buffer.data(), buffer.size());
        if (got < 0)
            FailReading(file, errno);
        if (got == 0)
            break;
        at += static_cast<std::uint64_t>(got);
        parser.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    parser.Finish(lists, header);
}

}  // namespace somvara
