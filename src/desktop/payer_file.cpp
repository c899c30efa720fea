/*
 * Reads and rewrites the payer list, one payer per line, in whichever encoding the file already
 * has. Decode finds the encoding from the mark and keeps two forms of each line: the text as UTF-8
 * for display and comparison, and the stored bytes for writing back. AddLine and ReplaceLine take
 * the lock, read, change and sort the lines, write, and return the line's new index. The lock has
 * to be held from the read to the write, or a change made in between by another program would be
 * lost.
 */
#include "desktop/payer_file.h"

#include <utf8.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "declaration/system_error_text.h"
#include "declaration/text.h"
#include "declaration/write_error.h"
#include "declaration/path_text.h"
#include "desktop/file_lock.h"
#include "desktop/system_text.h"
#include "ffdata/atomic_file.h"
#include "generation/outcome_text.h"

namespace somvara::desktop {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool IsUtf16(FileEncoding encoding) { return encoding == FileEncoding::Utf16LE || encoding == FileEncoding::Utf16BE; }

// Plain has no mark and gives an empty view, so Encode can add the result without a special case.
std::string_view Mark(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Plain: break;
    case FileEncoding::Utf8Bom: return kUtf8Mark;
    case FileEncoding::Utf16LE: return kUtf16LEMark;
    case FileEncoding::Utf16BE: return kUtf16BEMark;
    }
    return {};
}

// The letter Š is unit 0x0160: little-endian order stores it as 60 01, big-endian as 01 60.
void AppendUnit(std::string& bytes, FileEncoding encoding, char16_t unit)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += encoding == FileEncoding::Utf16LE ? low : high;
    bytes += encoding == FileEncoding::Utf16LE ? high : low;
}

std::string Utf16(FileEncoding encoding, std::string_view text)
{
    std::string valid;
    // utf8to16 throws on invalid UTF-8, so bad bytes are first turned into replacement characters.
    // The result carries no byte order mark; Encode adds that once for the file.
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::u16string units;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
    std::string bytes;
    for (const char16_t unit : units)
        AppendUnit(bytes, encoding, unit);
    return bytes;
}

// Ascii stands apart because such a line reads the same as UTF-8 and in the code page, and so says
// nothing about which of them the file uses.
enum class LineCoding { Ascii, Utf8, Ansi };

LineCoding CodingOf(std::string_view bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return LineCoding::Ascii;
    // Ansi is concluded from bytes that are not valid UTF-8. A code page line whose bytes happen
    // to form valid UTF-8 counts as Utf8.
    return FindInvalidUtf8(bytes) == std::string_view::npos ? LineCoding::Utf8 : LineCoding::Ansi;
}

// The code unit at `offset`: one byte, or two in the file's UTF-16 order.
char16_t UnitAt(FileEncoding encoding, std::string_view bytes, std::size_t offset)
{
    // Going through unsigned char stops a byte such as 0xE8 from being sign-extended to 0xFFE8
    // where char is signed. In UTF-16 the caller must make sure that offset + 1 is still inside
    // the bytes.
    const auto byte = [&](std::size_t i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
    if (encoding == FileEncoding::Utf16LE)
        return static_cast<char16_t>(byte(offset) | byte(offset + 1) << 8);
    if (encoding == FileEncoding::Utf16BE)
        return static_cast<char16_t>(byte(offset) << 8 | byte(offset + 1));
    return byte(offset);
}

std::string DecodeUtf16(FileEncoding encoding, std::string_view bytes)
{
    std::string text;
    // Rounds down to whole units: 7 bytes give 6, and the odd byte is dealt with after the loop.
    const std::size_t whole = bytes.size() / 2 * 2;
    for (std::size_t i = 0; i < whole; i += 2) {
        const char16_t unit = UnitAt(encoding, bytes, i);
        char32_t point = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 4 <= whole) {
            const char16_t next = UnitAt(encoding, bytes, i + 2);
            if (next >= 0xDC00 && next < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // step over the second half is added to the loop's own.
                point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00);
                i += 2;
            }
        }
        // A surrogate still here has no partner, and utf8::append would throw on it.
        if (point >= 0xD800 && point < 0xE000)
            point = kReplacement;
        utf8::append(point, std::back_inserter(text));
    }
    // a file cut short ends in half a character
    if (bytes.size() % 2 != 0)
        utf8::append(kReplacement, std::back_inserter(text));
    return text;
}

std::string DecodeLine(FileEncoding encoding, std::string_view bytes)
{
    if (IsUtf16(encoding))
        return DecodeUtf16(encoding, bytes);
    // a line that is not UTF-8 comes from a Windows list; the others keep their UTF-8
    if (CodingOf(bytes) == LineCoding::Ansi)
        return AnsiToUtf8(bytes);
    return std::string(bytes);
}

// Lines end at CR LF, a lone CR or a lone LF; an end at the very end adds no empty line.
std::vector<std::string_view> SplitStoredLines(FileEncoding encoding, std::string_view bytes)
{
    // Comparing whole units matters in UTF-16: the letter č is 0x010D and contains the byte 0x0D,
    // yet it is no line end. In UTF-8 the bytes of a longer character are all 0x80 or above, so
    // single bytes can be compared.
    const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i + unit <= bytes.size(); i += unit) {
        const char16_t c = UnitAt(encoding, bytes, i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        // Takes CR LF as one end. In the bytes "A\r\nB" the CR is at 1, i moves to 2 and the next
        // line starts at 3. The size check keeps a CR in last place from reading past the end.
        if (c == u'\r' && i + 2 * unit <= bytes.size() && UnitAt(encoding, bytes, i + unit) == u'\n')
            i += unit;
        start = i + unit;
    }
    // Picks up a last line without a line end, and also an odd byte left at the end of a UTF-16
    // file.
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::string ReadError(const std::filesystem::path& path, int errorNumber)
{
    return WithTechnical("Nepavyko perskaityti failo " + Utf8Path(path) + ": " + ReadFailureReason(errorNumber),
                         SystemErrorTechnical(errorNumber));
}

// Finds a line by its text after sorting has moved it. Equal lines give the first one's index,
// which serves as well, since their text is the same.
int IndexOf(const std::vector<PayerLine>& lines, const std::string& text)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const PayerLine& l) { return l.text == text; });
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

// Never returns null: both a lock that fails and one still held elsewhere when the patience runs
// out become a PayerFileError with a message for the user. Callers keep the result in a local
// variable until they return.
std::unique_ptr<FileLock> LockList(const PayerFile& file, std::chrono::milliseconds patience)
{
    std::unique_ptr<FileLock> lock;
    try {
        lock = WaitForLock(file.lockPath(), patience);
    } catch (const FileLockError& error) {
        throw PayerFileError("Nepavyko užrakinti mokėtojų sąrašo " + Utf8Path(file.path()) + " (užrakto failas " +
                             Utf8Path(file.lockPath()) + "): " + error.what());
    }
    if (!lock)
        throw PayerFileError("Mokėtojų sąrašą " + Utf8Path(file.path()) +
                             " dabar keičia kita programa, todėl niekas neįrašyta. Bandykite dar kartą.");
    return lock;
}

}  // namespace

std::vector<std::string> PayerLines::texts() const
{
    std::vector<std::string> result;
    for (const PayerLine& line : lines)
        result.push_back(line.text);
    return result;
}

std::filesystem::path PayerFile::lockPath() const
{
    std::filesystem::path lock = path_;
    // += appends to the name itself, giving "asmenys.txt.lock" beside the list; the / operator
    // would make ".lock" an entry below it.
    lock += ".lock";
    return lock;
}

bool PayerFile::exists() const
{
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be checked counts as absent.
    return std::filesystem::exists(path_, error);
}

// The mark is cut off before the lines are split, so it never becomes part of the first payer's
// name. Without a mark the encoding keeps its initial value.
PayerLines PayerFile::Decode(std::string_view bytes)
{
    PayerLines contents;
    for (const FileEncoding marked : {FileEncoding::Utf8Bom, FileEncoding::Utf16LE, FileEncoding::Utf16BE}) {
        if (bytes.starts_with(Mark(marked))) {
            contents.encoding = marked;
            bytes.remove_prefix(Mark(marked).size());
            break;
        }
    }
    for (const std::string_view stored : SplitStoredLines(contents.encoding, bytes)) {
        std::string text = DecodeLine(contents.encoding, stored);
        // half a UTF-16 character at the end would shift every line written after it
        const bool halfUnit = IsUtf16(contents.encoding) && stored.size() % 2 != 0;
        // The decoded text already ends in a replacement character for the odd byte, so encoding
        // it again gives a whole number of units. Other lines keep their exact bytes.
        std::string kept = halfUnit ? Utf16(contents.encoding, text) : std::string(stored);
        contents.lines.push_back({std::move(text), std::move(kept)});
    }
    return contents;
}

std::string PayerFile::Encode(const PayerLines& contents)
{
    // Each line is written with CR LF, the last one included, whatever end it had when read. In
    // UTF-16 the line end must be encoded as well, or the units after it would be misaligned.
    const std::string lineEnd = IsUtf16(contents.encoding) ? Utf16(contents.encoding, "\r\n") : "\r\n";
    std::string bytes(Mark(contents.encoding));
    for (const PayerLine& line : contents.lines) {
        // a line put together by a caller with a line end in it is stored as one line; a
        // read line has none, and keeps its bytes
        if (line.text.find_first_of("\r\n") != std::string::npos ||
            line.stored.find_first_of("\r\n") != std::string::npos)
            bytes += MakeLine(contents, line.text).stored + lineEnd;
        else
            bytes += line.stored + lineEnd;
    }
    return bytes;
}

bool PayerFile::BreaksLine(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

// Works through runs of valid UTF-8 separated by single bad bytes. With "ab", the byte FF and "c",
// the first pass copies "ab" and then FF, and the second starts at 3 and copies "c". Each breaking
// character becomes its own space, so CR LF gives two.
std::string PayerFile::OneLine(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t bad = FindInvalidUtf8(text.substr(i));
        // FindInvalidUtf8 counts from the start of the piece it is given, so i is added to get a
        // position in the whole text. utf8::next throws on invalid input, which is why it is run
        // only up to here.
        const std::size_t validEnd = bad == std::string_view::npos ? text.size() : i + bad;
        auto at = text.begin() + static_cast<std::ptrdiff_t>(i);
        const auto end = text.begin() + static_cast<std::ptrdiff_t>(validEnd);
        while (at != end) {
            const auto start = at;
            const char32_t c = utf8::next(at, end);
            if (BreaksLine(c))
                result += ' ';
            else
                result.append(start, at);
        }
        if (validEnd == text.size())
            break;
        // a byte that is no UTF-8 stays as it is: only a known character is replaced
        result += text[validEnd];
        i = validEnd + 1;
    }
    return result;
}

// Chooses the bytes for a new line so that it matches the lines around it. UTF-16 follows the
// file; otherwise the code page is used when some other line needs it and none is UTF-8. A list of
// plain ASCII, a mixed list, or a text that the code page cannot hold gets UTF-8.
PayerLine PayerFile::MakeLine(const PayerLines& contents, const std::string& unsafeText, std::ptrdiff_t replacing)
{
    // whoever asks, a line break or a control character never reaches the file inside a line
    const std::string text = OneLine(unsafeText);
    if (IsUtf16(contents.encoding))
        return {text, Utf16(contents.encoding, text)};
    bool utf8Lines = false;
    bool ansiLines = false;
    for (std::size_t i = 0; i < contents.lines.size(); ++i) {
        // The line about to be replaced has no say: if it was the only code page line, nothing is
        // left that calls for the code page.
        if (static_cast<std::ptrdiff_t>(i) == replacing)
            continue;
        const LineCoding coding = CodingOf(contents.lines[i].stored);
        utf8Lines = utf8Lines || coding == LineCoding::Utf8;
        ansiLines = ansiLines || coding == LineCoding::Ansi;
    }
    if (ansiLines && !utf8Lines) {
        // never replace a letter the code page lacks by "?"
        if (std::optional<std::string> stored = Utf8ToAnsi(text))
            return {text, std::move(*stored)};
    }
    return {text, text};
}

// "UAB Alfa;123456789" gives name and code, and anything after a second ";" is ignored. "UAB Alfa"
// and "UAB Alfa;" both leave the code unset, while "UAB Alfa;;" sets it to an empty text.
PayerFields PayerFile::SplitFields(std::string_view line)
{
    // a ";" ends a field as a line end ends a line: a final ";" adds no empty field
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t end = line.find(';'); end != std::string_view::npos; end = line.find(';', start)) {
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    // An empty line still gets one empty field, so fields[0] below exists.
    if (start < line.size() || fields.empty())
        fields.push_back(line.substr(start));
    PayerFields result;
    result.name = std::string(fields[0]);
    if (fields.size() > 1)
        result.code = std::string(fields[1]);
    return result;
}

// Leaves out empty lines, so indices taken before an add or edit no longer hold afterwards, and
// the callers look their line up again. Lines that differ only in case keep their order, because
// the sort is stable.
std::vector<PayerLine> PayerFile::SortedLines(const std::vector<PayerLine>& lines)
{
    std::vector<PayerLine> sorted;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(sorted),
                 [](const PayerLine& line) { return !line.text.empty(); });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PayerLine& a, const PayerLine& b) { return CompareIgnoringCase(a.text, b.text) < 0; });
    return sorted;
}

PayerLines PayerFile::Read() const
{
    std::error_code error;
    // On some systems a folder can be opened as a file and fails only when read, so it is ruled
    // out first with an error of its own.
    if (std::filesystem::is_directory(path_, error))
        throw PayerFileError(ReadError(path_, EISDIR));
    std::ifstream file(path_, std::ios::binary);
    if (!file)
        throw PayerFileError(ReadError(path_, errno));
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad())
        throw PayerFileError(ReadError(path_, errno));
    return Decode(bytes.str());
}

void PayerFile::Write(const PayerLines& contents) const
{
    // The whole content is encoded before the file is touched, so the writer has only ready bytes
    // to hand over.
    const std::string bytes = Encode(contents);
    try {
        WriteFileAtomically(path_, [&](std::ostream& out) { out.write(bytes.data(), std::ssize(bytes)); });
    } catch (const Error& error) {  // also a file another program holds
        throw PayerFileError(
            WithTechnical("Nepavyko įrašyti failo " + Utf8Path(path_) + ": " + error.reason(), error.technical()));
    }
}

// A list that does not exist yet starts empty and is created by the write. An existing one that
// cannot be read makes Read throw, so it is not overwritten.
int PayerFile::AddLine(const std::string& line) const
{
    const std::unique_ptr<FileLock> lock = LockList(*this, lockPatience_);
    PayerLines contents;
    if (exists())
        contents = Read();
    contents.lines.push_back(MakeLine(contents, line));
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    // MakeLine passed the line through OneLine, so the search needs the same form; the raw line
    // might not be found.
    return IndexOf(contents.lines, OneLine(line));
}

EditResult PayerFile::ReplaceLine(int index, const PayerFields& shown, const std::string& line) const
{
    const std::unique_ptr<FileLock> lock = LockList(*this, lockPatience_);
    PayerLines contents = Read();
    const auto size = static_cast<int>(contents.lines.size());
    // The index comes from the list on screen, and another program may have changed the file
    // since. The line is replaced only if it still holds the fields the user saw; otherwise
    // nothing is written and the place of the first line with those fields is returned, or -1. If
    // the payer shown at 2 is now at 3, the result is {false, 3}.
    if (index < 0 || index >= size || SplitFields(contents.lines[static_cast<std::size_t>(index)].text) != shown) {
        const auto found = std::find_if(contents.lines.cbegin(), contents.lines.cend(),
                                        [&](const PayerLine& l) { return SplitFields(l.text) == shown; });
        const int at = found == contents.lines.cend() ? -1 : static_cast<int>(found - contents.lines.cbegin());
        return {false, at};
    }
    // Passing the index leaves the old line out of the encoding choice. Sorting may then move the
    // new one, so its place is looked up by text.
    contents.lines[static_cast<std::size_t>(index)] = MakeLine(contents, line, index);
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    return {true, IndexOf(contents.lines, OneLine(line))};
}

}  // namespace somvara::desktop
