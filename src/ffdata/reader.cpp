#include "ffdata/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "declaration/error.h"
#include "declaration/text.h"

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
    return Trim(rest.substr(0, end));
}

class DocumentReader {
public:
    DocumentReader(RowLists& lists, DocumentHeader& header) : lists_(lists), header_(header) {}

    void Line(std::string_view line)
    {
        // every marker starts with Name=" so only those places need a closer look
        starts_.clear();
        for (std::size_t at = line.find(kNameStart); at != std::string_view::npos;
             at = line.find(kNameStart, at + 1))
            starts_.push_back(at);
        if (starts_.empty())
            return;
        for (const Marker& marker : kMarkers) {
            for (std::size_t position : starts_) {
                if (line.substr(position).starts_with(marker.text)) {
                    Store(marker, std::string(CutValue(line, position, marker.k)));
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

[[noreturn]] void FailReading(const std::filesystem::path& file, int error)
{
    throw Error(std::string("cannot read the declaration: ") + std::strerror(error),
                ErrorPlace{file.string(), {}, {}});
}

std::string ReadWholeFile(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        FailReading(file, errno);
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            FailReading(file, error);
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

void ImportFFDataText(std::string_view text, RowLists& lists, DocumentHeader& header)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    DocumentReader reader(lists, header);
    while (!text.empty()) {
        auto lineEnd = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
        if (lineEnd == text.end()) {
            reader.Line(text);
            break;
        }
        std::size_t end = static_cast<std::size_t>(lineEnd - text.begin());
        reader.Line(text.substr(0, end));
        std::size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
    }
}

void ImportFFData(const std::filesystem::path& file, RowLists& lists, DocumentHeader& header)
{
    // the whole file is read before any line is handled, so a failure changes nothing
    std::string text = ReadWholeFile(file);
    ImportFFDataText(text, lists, header);
}

}  // namespace somvara
