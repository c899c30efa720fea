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

QString Decoded(QStringDecoder decoder, QByteArrayView bytes, bool* valid = nullptr)
{
    QString text = decoder.decode(bytes);
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

}  // namespace

bool PayerFile::exists() const
{
    return QFileInfo::exists(path_);
}

PayerLines PayerFile::Decode(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    if (view.startsWith("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8Bom;
        text = Decoded(QStringDecoder(QStringDecoder::Utf8), view.sliced(3));
    } else if (view.startsWith("\xFF\xFE")) {
        encoding = TextEncoding::Utf16LE;
        text = Decoded(QStringDecoder(QStringDecoder::Utf16LE), view.sliced(2));
    } else if (view.startsWith("\xFE\xFF")) {
        encoding = TextEncoding::Utf16BE;
        text = Decoded(QStringDecoder(QStringDecoder::Utf16BE), view.sliced(2));
    } else {
        bool valid = false;
        text = Decoded(QStringDecoder(QStringDecoder::Utf8), view, &valid);
        if (!valid) {
            encoding = TextEncoding::Windows1257;
            text = Decoded(QStringDecoder(kWindows1257), view);
        }
    }
    return {SplitLines(text), encoding};
}

QByteArray PayerFile::Encode(const PayerLines& contents)
{
    QString text;
    for (const QString& line : contents.lines)
        text += line + QStringLiteral("\r\n");
    switch (contents.encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TextEncoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case TextEncoding::Windows1257: {
        QStringEncoder encoder(kWindows1257);
        QByteArray bytes = encoder.encode(text);
        // never replace a letter the code page lacks by "?"
        return encoder.hasError() ? text.toUtf8() : bytes;
    }
    }
    return text.toUtf8();
}

QStringList PayerFile::SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

PayerFields PayerFile::SplitFields(const QString& line)
{
    // a ";" ends a field as a line end ends a line: a final ";" adds no empty field
    QStringList fields = line.split(u';');
    if (line.endsWith(u';'))
        fields.removeLast();
    PayerFields result;
    if (!fields.isEmpty())
        result.name = fields.at(0);
    if (fields.size() > 1)
        result.code = fields.at(1);
    return result;
}

QStringList PayerFile::SortedLines(const QStringList& lines)
{
    QStringList sorted;
    for (const QString& line : lines)
        if (!line.isEmpty())
            sorted.append(line);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return sorted;
}

PayerLines PayerFile::Read() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw PayerFileError(QStringLiteral("Nepavyko perskaityti failo %1: %2").arg(path_, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PayerFileError(QStringLiteral("Nepavyko perskaityti failo %1: %2").arg(path_, file.errorString()));
    return Decode(bytes);
}

void PayerFile::Write(const PayerLines& contents) const
{
    QSaveFile file(path_);
    const QByteArray bytes = Encode(contents);
    // unbuffered: a buffered write that the file system cuts short still commits
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw PayerFileError(QStringLiteral("Nepavyko įrašyti failo %1: %2").arg(path_, file.errorString()));
}

int PayerFile::AddLine(const QString& line) const
{
    PayerLines contents;
    if (exists())
        contents = Read();
    contents.lines.append(line);
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    return static_cast<int>(contents.lines.indexOf(line));
}

int PayerFile::ReplaceLine(int index, const QString& line) const
{
    PayerLines contents = Read();
    const bool replaced = index >= 0 && index < contents.lines.size();
    if (replaced)
        contents.lines[index] = line;
    contents.lines = SortedLines(contents.lines);
    Write(contents);
    return replaced ? static_cast<int>(contents.lines.indexOf(line)) : -1;
}

}  // namespace somvara
