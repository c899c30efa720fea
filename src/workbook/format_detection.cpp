/*
 * Works out what kind of file was given when it is no ordinary workbook. ForeignFileError judges
 * the first bytes in a fixed order: empty, a bare old BOF record, an XML spreadsheet, HTML, text,
 * and last an unknown kind shown in hex. InspectZipPackage does the like for an opened zip, by its
 * mimetype first and then by its entry names.
 */
#include "workbook/format_detection.h"

#include <algorithm>

namespace somvara {
namespace {

constexpr std::uint16_t kBof2 = 0x0009;
constexpr std::uint16_t kBof3 = 0x0209;
constexpr std::uint16_t kBof4 = 0x0409;
constexpr std::uint16_t kBof5 = 0x0809;
constexpr std::uint16_t kBiff5 = 0x0500;
constexpr std::uint16_t kBiff8 = 0x0600;

// Little-endian: bytes 09 08 give 0x0809. The caller must make sure that `at + 1` lies inside the
// view.
std::uint16_t U16At(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// UTF-16 text as its low bytes, enough to tell markup from other text
std::string Narrowed(std::string_view head)
{
    const bool bigEndian = StartsWith(head, "\xFE\xFF");
    std::string narrow;
    // In big-endian text the low byte comes second, so reading starts at 3 instead of 2, just past
    // the two-byte mark. A character above 0xFF is cut to its low byte.
    for (std::size_t at = 2 + (bigEndian ? 1 : 0); at < head.size(); at += 2)
        narrow += head[at];
    return narrow;
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

// Bytes from 0x80 up pass, so UTF-8 and single-byte national encodings count as text, while a
// single NUL is enough to refuse.
bool LooksLikeText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || byte == 0x7F;
    });
}

std::string TextKind(std::string_view text)
{
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    // A tab wins over the other separators: a first line with both a semicolon and a tab gives
    // TSV.
    if (firstLine.find('\t') != std::string_view::npos)
        return "TSV";
    if (firstLine.find_first_of(";,") != std::string_view::npos)
        return "CSV";
    return {};  // plain text needs no name of its own
}

std::string HexStart(std::string_view head)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex = "starts with";
    for (std::size_t i = 0; i < std::min<std::size_t>(head.size(), 8); ++i) {
        const auto byte = static_cast<unsigned char>(head[i]);
        hex += ' ';
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// A workbook stream of Excel 2.x to 5.0/95 saved on its own, as those versions did
bool IsBareOldBof(std::string_view head)
{
    // The version field takes bytes 4 and 5; ForeignFileError relies on this check when it reads
    // them again.
    if (head.size() < 6)
        return false;
    const std::uint16_t type = U16At(head, 0);
    if (type == kBof2 || type == kBof3 || type == kBof4)
        return true;
    // BIFF8 streams start with the same record type 0x0809, so here the version has to decide.
    return type == kBof5 && U16At(head, 4) != kBiff8;
}

std::string Mimetype(const ZipArchive& archive)
{
    std::string text = archive.EntryStart("mimetype", 128);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

}  // namespace

std::string OldExcelVersion(std::uint16_t bofType, std::uint16_t version)
{
    switch (bofType) {
    case kBof2: return "Excel 2.x";
    case kBof3: return "Excel 3.0";
    case kBof4: return "Excel 4.0";
    default: break;
    }
    return version == kBiff5 ? "Excel 5.0/95" : "Excel 5.0/95 ar senesnė versija";
}

ReadError ForeignFileError(std::string_view head, const std::string& file)
{
    const ErrorPlace place{file, {}, {}};
    if (head.empty())
        return ReadError(FileFormat::Empty, {}, place);
    if (IsBareOldBof(head))
        return ReadError(FileFormat::OldExcel, OldExcelVersion(U16At(head, 0), U16At(head, 4)), place);

    // UTF-16 has to be narrowed before the tests below: the zero high bytes of its ASCII
    // characters would fail LooksLikeText.
    std::string text(head);
    if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF"))
        text = Narrowed(head);
    else if (StartsWith(head, "\xEF\xBB\xBF"))
        text.erase(0, 3);
    // For text of nothing but white space the search gives npos; min turns that into the text's
    // length, so substr returns an empty string instead of throwing.
    const std::string lower = LowerAscii(text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n"))));
    // A web page can mention this namespace too, so one with an html tag is left to the next test.
    if (StartsWith(lower, "<") && lower.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos &&
        lower.find("<html") == std::string::npos)
        return ReadError(FileFormat::XmlSpreadsheet, {}, place);
    if (StartsWith(lower, "<!doctype html") || StartsWith(lower, "<html") ||
        (StartsWith(lower, "<") &&
         (lower.find("<html") != std::string::npos || lower.find("<table") != std::string::npos)))
        return ReadError(FileFormat::Html, {}, place);
    if (LooksLikeText(text))
        return ReadError(FileFormat::Text, TextKind(text), place);
    // The hex is made from `head`, not `text`, so it shows the file's own bytes, byte-order mark
    // included.
    return ReadError(FileFormat::Unknown, HexStart(head), place);
}

ZipContent InspectZipPackage(const ZipArchive& archive)
{
    const std::string mimetype = Mimetype(archive);
    if (StartsWith(mimetype, "application/vnd.oasis.opendocument.spreadsheet"))
        return {FileFormat::OpenDocumentSpreadsheet, mimetype};
    // Must come after the spreadsheet test, because a spreadsheet's mimetype matches this shorter
    // prefix as well.
    if (StartsWith(mimetype, "application/vnd.oasis.opendocument."))
        return {FileFormat::OpenDocument, mimetype};
    if (archive.HasEntry("xl/workbook.xml"))
        return {};
    if (archive.HasEntry("xl/workbook.bin"))
        return {FileFormat::BinaryExcel, {}};
    if (archive.HasEntry("word/document.xml"))
        return {FileFormat::OfficeDocument, "Word"};
    if (archive.HasEntry("ppt/presentation.xml"))
        return {FileFormat::OfficeDocument, "PowerPoint"};
    // an empty zip is left to the reader; one with neither package index is no document
    if (archive.EntryCount() > 0 && !archive.HasEntry("[Content_Types].xml") && !archive.HasEntry("_rels/.rels"))
        return {FileFormat::Zip, {}};
    return {};
}

}  // namespace somvara
