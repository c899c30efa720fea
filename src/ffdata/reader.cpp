#include "ffdata/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "declaration/error.h"
#include "declaration/system_error_text.h"
#include "declaration/text.h"
#include "ffdata/document_check.h"
#include "ffdata/input_file.h"

namespace somvara {
namespace {

enum class Target { MmId, MmPavad, MlMetai, L, U };

struct Marker {
    std::string_view text;
    std::size_t k;  // characters removed after the marker's first one
    Target target;
    int field;  // L1..L10 or U1..U15
};

constexpr std::string_view kNameStart = "Name=\"";

// tested in this order; the first one found in a line decides
constexpr Marker kMarkers[] = {
    {"Name=\"B_MM_ID\"", 12, Target::MmId, 0},
    {"Name=\"B_MM_Pavad\"", 15, Target::MmPavad, 0},
    {"Name=\"B_ML_Metai\"", 15, Target::MlMetai, 0},
    {"Name=\"L1-", 8, Target::L, 1},
    {"Name=\"L2-", 8, Target::L, 2},
    {"Name=\"L3-", 8, Target::L, 3},
    {"Name=\"L4-", 8, Target::L, 4},
    {"Name=\"L5-", 8, Target::L, 5},
    {"Name=\"L6-", 8, Target::L, 6},
    {"Name=\"L7-", 8, Target::L, 7},
    {"Name=\"L8-", 8, Target::L, 8},
    {"Name=\"L9-", 8, Target::L, 9},
    {"Name=\"L10-", 8, Target::L, 10},
    {"Name=\"U1-", 8, Target::U, 1},
    {"Name=\"U2-", 8, Target::U, 2},
    {"Name=\"U3-", 8, Target::U, 3},
    {"Name=\"U4-", 8, Target::U, 4},
    {"Name=\"U5-", 8, Target::U, 5},
    {"Name=\"U6-", 8, Target::U, 6},
    {"Name=\"U7-", 8, Target::U, 7},
    {"Name=\"U8-", 8, Target::U, 8},
    {"Name=\"U9-", 8, Target::U, 9},
    {"Name=\"U10-", 8, Target::U, 10},
    {"Name=\"U12-", 8, Target::U, 12},
    {"Name=\"U13-", 8, Target::U, 13},
    {"Name=\"U14-", 8, Target::U, 14},
    {"Name=\"U15-", 8, Target::U, 15},
};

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
        for (const Marker& marker : kMarkers) {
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
            rowL_.slot(marker.field) = std::move(value);
            if (marker.field == 10)
                CompleteRow(lists_.EilutesL, rowL_);
            break;
        case Target::U:
            // U12..U15 are held in slots 11..14
            rowU_.slot(marker.field <= 10 ? marker.field : marker.field - 1) = std::move(value);
            if (marker.field == 15)
                CompleteRow(lists_.EilutesU, rowU_);
            break;
        }
    }

    // a row is read back only when it has a name; either way the next row starts
    // empty, so a field missing from it never takes another row's value
    static void CompleteRow(TEilutes& list, TEilute& row)
    {
        if (!row.slot(3).empty())
            list.push_back(row);
        row = TEilute{};
    }

    RowLists& lists_;
    DocumentHeader& header_;
    TEilute rowL_;
    TEilute rowU_;
    std::vector<std::size_t> starts_;
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kLongestProlog = 1 << 20;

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

    void Line(std::string_view line)
    {
        ++lineNumber_;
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

    void Examine(bool complete)
    {
        PrologFinding finding = ExamineProlog(prolog_, complete || prolog_.size() > kLongestProlog);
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
    throw Error("nepavyksta perskaityti deklaracijos: " + ReadFailureReason(error), ErrorPlace{file.string(), {}, {}});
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
    InputFile input(file);
    if (input.error() != 0)
        FailReading(file, input.error());
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const long got = input.Read(buffer.data(), buffer.size());
        if (got < 0)
            FailReading(file, errno);
        if (got == 0)
            break;
        parser.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    parser.Finish(lists, header);
}

}  // namespace somvara
