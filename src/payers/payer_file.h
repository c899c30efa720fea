#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace somvara {

// How the payer file stores its text; a rewrite keeps it.
enum class FileEncoding {
    Plain,    // no mark: each line UTF-8, or Windows-1257 where it is not valid UTF-8
    Utf8Bom,  // the same lines after a UTF-8 mark
    Utf16LE,  // with its mark
    Utf16BE,  // with its mark
};

// Name and code of one payer line; a line without a ";" has no code.
struct PayerFields {
    QString name;
    std::optional<QString> code;

    bool operator==(const PayerFields&) const = default;
};

class PayerFileError : public std::runtime_error {
public:
    explicit PayerFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct PayerLine {
    QString text;
    // the line's own bytes, without its end: a rewrite puts them back unchanged
    QByteArray stored;
};

struct PayerLines {
    QList<PayerLine> lines;
    FileEncoding encoding = FileEncoding::Plain;

    QStringList texts() const;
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
    // Replaces line `index` by `line` and sorts, but only while that line still holds
    // `shown`: the file may have changed since the list was read.
    EditResult ReplaceLine(int index, const PayerFields& shown, const QString& line) const;

    static PayerLines Decode(const QByteArray& bytes);
    static QByteArray Encode(const PayerLines& contents);
    // A new or edited line, stored as the file's other lines are (`replacing` is left out
    // of that choice); UTF-8 when they are ASCII, mixed, or the code page lacks a letter.
    static PayerLine MakeLine(const PayerLines& contents, const QString& text, qsizetype replacing = -1);
    static PayerFields SplitFields(const QString& line);
    // Case-insensitive order of whole lines under the user's locale; blank lines dropped.
    static QList<PayerLine> SortedLines(const QList<PayerLine>& lines);

private:
    QString path_;
};

}  // namespace somvara
