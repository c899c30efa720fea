#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace somvara::desktop {

// How the payer file stores its text; a rewrite keeps it.
enum class FileEncoding {
    Plain,    // no mark: each line UTF-8, or the system's ANSI code page where it is not valid UTF-8
    Utf8Bom,  // the same lines after a UTF-8 mark
    Utf16LE,  // with its mark
    Utf16BE,  // with its mark
};

// Name and code of one payer line; a line without a ";" has no code.
struct PayerFields {
    std::string name;
    std::optional<std::string> code;

    bool operator==(const PayerFields&) const = default;
};

// The message says what failed and names the file, in Lithuanian.
class PayerFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PayerLine {
    // UTF-8
    std::string text;
    // the line's own bytes, without its end: a rewrite puts them back unchanged
    std::string stored;
};

struct PayerLines {
    std::vector<PayerLine> lines;
    FileEncoding encoding = FileEncoding::Plain;

    std::vector<std::string> texts() const;
};

// Where an edit left the payer it was asked to change.
struct EditResult {
    // false when the line no longer held the payer shown: the file is left untouched
    bool replaced = false;
    // index of the edited line in the sorted file, or of the shown payer's first line
    // when nothing was replaced; -1 when the payer is no longer in the file
    int index = -1;
};

// The payer list "asmenys.txt": one payer a line, name ";" code.
class PayerFile {
public:
    // An add or edit waits up to `lockPatience` while another program changes the list.
    explicit PayerFile(std::filesystem::path path, std::chrono::milliseconds lockPatience = std::chrono::seconds(5))
        : path_(std::move(path)), lockPatience_(lockPatience)
    {
    }

    const std::filesystem::path& path() const { return path_; }
    // Beside the list: whoever changes the list holds its lock from reading to writing.
    std::filesystem::path lockPath() const;
    bool exists() const;

    // Throws PayerFileError when the file is missing or cannot be read.
    PayerLines Read() const;
    // CR LF after every line, written whole or not at all (the old file stays on failure).
    void Write(const PayerLines& contents) const;

    // Both changes read, change and write the file as one step under its lock, so that
    // another window's change in between is never lost; a lock held by another program
    // past the patience is a PayerFileError, and nothing is written.
    // Adds a payer line (to a new file when there is none) and returns its index
    // in the sorted file.
    int AddLine(const std::string& line) const;
    // Replaces line `index` by `line` and sorts, but only while that line still holds
    // `shown`: the file may have changed since the list was read.
    EditResult ReplaceLine(int index, const PayerFields& shown, const std::string& line) const;

    static PayerLines Decode(std::string_view bytes);
    static std::string Encode(const PayerLines& contents);
    // A new or edited line, on one line (see OneLine), stored as the file's other lines are (`replacing` is left out
    // of that choice); UTF-8 when they are ASCII, mixed, or the code page lacks a letter.
    static PayerLine MakeLine(const PayerLines& contents, const std::string& text, std::ptrdiff_t replacing = -1);
    static PayerFields SplitFields(std::string_view line);
    // A character that would split a line or hide in one: control characters (C0, DEL, C1)
    // and the line and paragraph separators.
    static bool BreaksLine(char32_t c);
    // The text (UTF-8) with each such character replaced by one space.
    static std::string OneLine(std::string_view text);
    // Case-insensitive order of whole lines under the user's locale; blank lines dropped.
    static std::vector<PayerLine> SortedLines(const std::vector<PayerLine>& lines);

private:
    std::filesystem::path path_;
    std::chrono::milliseconds lockPatience_;
};

}  // namespace somvara::desktop
