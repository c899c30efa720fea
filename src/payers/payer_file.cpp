/*
 * Changes a payer list while unedited lines go back with their stored bytes, bar a UTF-16 line cut
 * short. Decode detects the mark, splits the bytes into lines and keeps both the text and the
 * bytes of each; Encode joins the bytes again. AddLine and ReplaceLine read the file afresh, have
 * MakeLine encode the one new line, sort, and write the whole list. Texts serve for comparing,
 * sorting and splitting into fields; only stored bytes reach the disk.
 */
#include "payers/payer_file.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace somvara {

namespace {

const char* const kWindows1257 = "windows-1257";
// a line is decoded whole: a character cut short at its end is an error, not one to finish later
constexpr QStringDecoder::Flag kWholeLine = QStringDecoder::Flag::Stateless;
const QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
const QByteArrayView kUtf16LEMark("\xFF\xFE");
const QByteArrayView kUtf16BEMark("\xFE\xFF");

bool IsUtf16(FileEncoding encoding) { return encoding == FileEncoding::Utf16LE || encoding == FileEncoding::Utf16BE; }

QByteArrayView Mark(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Plain: break;
    case FileEncoding::Utf8Bom: return kUtf8Mark;
    case FileEncoding::Utf16LE: return kUtf16LEMark;
    case FileEncoding::Utf16BE: return kUtf16BEMark;
    }
    return {};
}

QByteArray Utf16(FileEncoding encoding, const QString& text)
{
    return QStringEncoder(encoding == FileEncoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE)
        .encode(text);
}

enum class LineCoding { Ascii, Utf8, Windows1257 };

// Tells a line's coding from its bytes alone. ASCII is kept apart because such bytes read the same
// in UTF-8 and Windows-1257 and so say nothing about the file. For other bytes the UTF-8 test
// decides: C4 85 is a valid "ą", while E0, the same letter in Windows-1257, is invalid on its own.
LineCoding CodingOf(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return LineCoding::Ascii;
    QStringDecoder decoder(QStringDecoder::Utf8, kWholeLine);
    const QString decoded = decoder.decode(bytes);  // decoding is lazy until converted
    return decoder.hasError() ? LineCoding::Windows1257 : LineCoding::Utf8;
}

QString DecodeLine(FileEncoding encoding, QByteArrayView bytes)
{
    if (IsUtf16(encoding)) {
        QStringDecoder decoder(encoding == FileEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               kWholeLine);
        // Only whole units are decoded: of 5 bytes the first 4 give two units, and the odd one
        // becomes the replacement character.
        QString text = decoder.decode(bytes.first(bytes.size() / 2 * 2));
        // a file cut short ends in half a character
        if (bytes.size() % 2 != 0)
            text += QChar::ReplacementCharacter;
        return text;
    }
    // a line that is not UTF-8 comes from a Windows list; the others keep their UTF-8
    if (CodingOf(bytes) == LineCoding::Windows1257)
        return QStringDecoder(kWindows1257, kWholeLine).decode(bytes);
    return QString::fromUtf8(bytes);
}

// The code unit at `offset`: one byte, or two in the file's UTF-16 order.
char16_t UnitAt(FileEncoding encoding, QByteArrayView bytes, qsizetype offset)
{
    const auto byte = [&](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
    if (encoding == FileEncoding::Utf16LE)
        return static_cast<char16_t>(byte(offset) | byte(offset + 1) << 8);
    if (encoding == FileEncoding::Utf16BE)
        return static_cast<char16_t>(byte(offset) << 8 | byte(offset + 1));
    return byte(offset);
}

// Lines end at CR LF, a lone CR or a lone LF; an end at the very end adds no empty line.
QList<QByteArrayView> SplitStoredLines(FileEncoding encoding, QByteArrayView bytes)
{
    // The split works on raw bytes so that each line keeps its own, and steps by whole units: in
    // UTF-16LE the letter U+010A is stored as 0A 01, and its first byte must not count as an LF.
    const qsizetype unit = IsUtf16(encoding) ? 2 : 1;
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i + unit <= bytes.size(); i += unit) {
        const char16_t c = UnitAt(encoding, bytes, i);
        if (c != u'\r' && c != u'\n')
            continue;
        // The views point into the caller's bytes and copy nothing, so those bytes must outlive
        // the list.
        lines.append(bytes.sliced(start, i - start));
        if (c == u'\r' && i + 2 * unit <= bytes.size() && UnitAt(encoding, bytes, i + unit) == u'\n')
            i += unit;
        start = i + unit;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start));
    return lines;
}

QString ReadError(const QString& path, const QString& reason)
{
    return QStringLiteral("Nepavyko perskaityti failo %1: %2").arg(path, reason);
}

}  // namespace

QStringList PayerLines::texts() const
{
    QStringList result;
    for (const PayerLine& line : lines)
        result.append(line.text);
    return result;
}

bool PayerFile::exists() const { return QFileInfo::exists(path_); }

PayerLines PayerFile::Decode(const QByteArray& bytes)
{
    PayerLines contents;
    QByteArrayView view(bytes);
    for (const FileEncoding marked : {FileEncoding::Utf8Bom, FileEncoding::Utf16LE, FileEncoding::Utf16BE}) {
        if (view.startsWith(Mark(marked))) {
            contents.encoding = marked;
            view = view.sliced(Mark(marked).size());
            break;
        }
    }
    for (const QByteArrayView stored : SplitStoredLines(contents.encoding, view)) {
        const QString text = DecodeLine(contents.encoding, stored);
        // half a UTF-16 character at the end would shift every line written after it
        const bool halfUnit = IsUtf16(contents.encoding) && stored.size() % 2 != 0;
        contents.lines.append({text, halfUnit ? Utf16(contents.encoding, text) : stored.toByteArray()});
    }
    return contents;
}

QByteArray PayerFile::Encode(const PayerLines& contents)
{
    // The end is encoded like the text: in UTF-16LE it takes the four bytes 0D 00 0A 00. The last
    // line gets one too, and lone CR or LF ends become CR LF.
    const QByteArray lineEnd =
        IsUtf16(contents.encoding) ? Utf16(contents.encoding, QStringLiteral("\r\n")) : QByteArray("\r\n");
    QByteArray bytes = Mark(contents.encoding).toByteArray();
    for (const PayerLine& line : contents.lines)
        bytes += line.stored + lineEnd;
    return bytes;
}

PayerLine PayerFile::MakeLine(const PayerLines& contents, const QString& text, qsizetype replacing)
{
    if (IsUtf16(contents.encoding))
        return {text, Utf16(contents.encoding, text)};
    bool utf8Lines = false;
    bool windowsLines = false;
    // Each other line votes by its stored bytes, and ASCII ones abstain. One Windows-1257 line
    // among ASCII ones is enough to try that code page for the new line; one UTF-8 line is enough
    // to rule it out.
    for (qsizetype i = 0; i < contents.lines.size(); ++i) {
        if (i == replacing)
            continue;
        const LineCoding coding = CodingOf(contents.lines.at(i).stored);
        utf8Lines = utf8Lines || coding == LineCoding::Utf8;
        windowsLines = windowsLines || coding == LineCoding::Windows1257;
    }
    if (windowsLines && !utf8Lines) {
        QStringEncoder encoder(kWindows1257);
        const QByteArray stored = encoder.encode(text);
        // never replace a letter the code page lacks by "?"
        if (!encoder.hasError())
            return {text, stored};
    }
    return {text, text.toUtf8()};
}

PayerFields PayerFile::SplitFields(const QString& line)
{
    // a ";" ends a field as a line end ends a line: a final ";" adds no empty field
    QStringList fields = line.split(u';');
    if (line.endsWith(u';'))
        fields.removeLast();
    // "Jonas;123" gives the code 123, "Jonas;" no code and "Jonas;;" an empty one; fields past the
    // second are ignored. ReplaceLine compares these results, so no code and an empty code count
    // as different payers.
    PayerFields result;
    if (!fields.isEmpty())
        result.name = fields.at(0);
    if (fields.size() > 1)
        result.code = fields.at(1);
    return result;
}

QList<PayerLine> PayerFile::SortedLines(const QList<PayerLine>& lines)
{
    QList<PayerLine> sorted;
    for (const PayerLine& line : lines)
        if (!line.text.isEmpty())
            sorted.append(line);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so lines the collator finds equal keep their file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const PayerLine& a, const PayerLine& b) { return collator.compare(a.text, b.text) < 0; });
    return sorted;
}

PayerLines PayerFile::Read() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw PayerFileError(ReadError(path_, file.errorString()));
    // readAll returns what it got even when the read failed midway, so the error is checked before
    // anything is decoded.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PayerFileError(ReadError(path_, file.errorString()));
    return Decode(bytes);
}

void PayerFile::Write(const PayerLines& contents) const
{
    // The bytes go to a temporary file that commit puts in place of the old one. The conditions
    // below run in order, so a short write throws before commit and the destructor discards the
    // temporary.
    QSaveFile file(path_);
    const QByteArray bytes = Encode(contents);
    // unbuffered: a buffered write that the file system cuts short still commits
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw PayerFileError(QStringLiteral("Nepavyko įrašyti failo %1: %2").arg(path_, file.errorString()));
}

int PayerFile::AddLine(const QString& line) const
{
    PayerLines contents;
    // A missing file means an empty Plain list; one that exists but cannot be read throws here,
    // before anything is written over it.
    if (exists())
        contents = Read();
    contents.lines.append(MakeLine(contents, line));
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    // Sorting may have moved the line, so it is looked up by its text; of identical lines the
    // first is reported.
    return static_cast<int>(contents.texts().indexOf(line));
}

EditResult PayerFile::ReplaceLine(int index, const PayerFields& shown, const QString& line) const
{
    PayerLines contents = Read();
    // The caller's index may be stale, so the line there must still split into the same name and
    // code. If it does not, the payer is searched for and its place reported, but nothing is
    // edited.
    if (index < 0 || index >= contents.lines.size() || SplitFields(contents.lines.at(index).text) != shown) {
        const auto found = std::find_if(contents.lines.cbegin(), contents.lines.cend(),
                                        [&](const PayerLine& l) { return SplitFields(l.text) == shown; });
        const int at = found == contents.lines.cend() ? -1 : static_cast<int>(found - contents.lines.cbegin());
        return {false, at};
    }
    contents.lines[index] = MakeLine(contents, line, index);
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    return {true, static_cast<int>(contents.texts().indexOf(line))};
}

}  // namespace somvara
