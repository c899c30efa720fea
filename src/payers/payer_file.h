#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace somvara {

// How the payer file was stored; a rewrite keeps it.
enum class TextEncoding {
    Utf8,         // no byte-order mark
    Utf8Bom,
    Utf16LE,      // with its mark
    Utf16BE,      // with its mark
    Windows1257,  // no mark, not valid UTF-8: a list copied from a Windows installation
};

// Name and code of one payer line; a line without a ";" has no code.
struct PayerFields {
    QString name;
    std::optional<QString> code;
};

class PayerFileError : public std::runtime_error {
public:
    explicit PayerFileError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct PayerLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The payer list "asmenys.txt": one payer a line, name ";" code.
class PayerFile {
public:
    explicit PayerFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool exists() const;

    // Throws PayerFileError when the file is missing or cannot be read.
    PayerLines Read() const;
    // CR LF after every line, written whole or not at all (the old file stays on failure).
    void Write(const PayerLines& contents) const;

    // Adds a payer line (to a new file when there is none) and returns its index
    // in the sorted file.
    int AddLine(const QString& line) const;
    // Replaces line `index` (none when it is outside the list), sorts and returns
    // the replaced line's new index, or -1 when no line was replaced.
    int ReplaceLine(int index, const QString& line) const;

    static PayerLines Decode(const QByteArray& bytes);
    // A Windows-1257 list that gains a character outside that code page is written as UTF-8.
    static QByteArray Encode(const PayerLines& contents);
    static QStringList SplitLines(const QString& text);
    static PayerFields SplitFields(const QString& line);
    // Case-insensitive order of whole lines under the user's locale; blank lines dropped.
    static QStringList SortedLines(const QStringList& lines);

private:
    QString path_;
};

}  // namespace somvara
