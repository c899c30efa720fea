#include "workbook/workbook.h"

#include <cerrno>

#include "declaration/read_only_file.h"
#include "workbook/bounded_texts.h"
#include "workbook/encrypted_workbook.h"
#include "workbook/format_detection.h"
#include "workbook/formats.h"
#include "workbook/ods/package.h"

namespace somvara {
namespace {

// Next code point of UTF-8 text, lower-cased where a simple one-to-one case pair
// exists; a byte that starts no valid sequence stands for itself.
char32_t NextFolded(std::string_view text, std::size_t& at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xC0 && byte < 0xE0 && at + 1 < text.size() && (text[at + 1] & 0xC0) == 0x80) {
        code = (byte & 0x1Fu) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
        length = 2;
    }
    at += length;
    if (code >= 'A' && code <= 'Z')
        return code + 32;
    if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x410 && code <= 0x42F))
        return code + 32;
    if (code >= 0x400 && code <= 0x40F)
        return code + 80;
    // Latin Extended-A pairs: upper case even below 0x138, odd from 0x139 to 0x148,
    // even again to 0x177, odd from 0x179 to 0x17E (Lithuanian letters among them)
    if ((code >= 0x100 && code <= 0x137 && code % 2 == 0) || (code >= 0x139 && code <= 0x148 && code % 2 == 1) ||
        (code >= 0x14A && code <= 0x177 && code % 2 == 0) || (code >= 0x179 && code <= 0x17E && code % 2 == 1))
        return code + 1;
    return code;
}

}  // namespace

bool SheetNamesMatch(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (NextFolded(a, i) != NextFolded(b, j))
            return false;
    return i == a.size() && j == b.size();
}

namespace {

std::string ReadHead(const ReadOnlyFile& file, const ErrorPlace& place)
{
    std::string head(kFormatHeadBytes, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const std::int64_t more = file.ReadAt(got, head.data() + got, head.size() - got);
        if (more < 0)
            FailOpening(errno, place);
        if (more == 0)
            break;
        got += static_cast<std::size_t>(more);
    }
    head.resize(got);
    return head;
}

// The file is opened once: its format is told from the same open file and archive that
// its reader then goes on with, and further readers share that open file.
std::unique_ptr<Workbook> OpenByFormat(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    const ErrorPlace place{path.string(), {}, {}};
    auto file = std::make_shared<const ReadOnlyFile>(path);
    if (const int error = file->error())
        FailOpening(error, place);
    const std::string head = ReadHead(*file, place);

    static constexpr std::string_view zip{"PK\x03\x04"};
    static constexpr std::string_view compound{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"};
    if (head.starts_with(zip)) {
        ZipArchive archive(std::move(file), path.string());
        const ZipContent content = InspectZipPackage(archive);
        // an OpenDocument spreadsheet is known by its content, whatever its name
        if (content.format == FileFormat::OpenDocumentSpreadsheet ||
            (content.format != FileFormat::Workbook && IsOdsPackage(archive)))
            return OpenOdsWorkbook(std::move(archive), format, std::move(stop));
        if (content.format != FileFormat::Workbook)
            throw ReadError(content.format, content.detail, place);
        return OpenXlsxWorkbook(std::move(archive), format, std::move(stop));
    }
    if (head.starts_with(compound))
        return OpenCompoundWorkbook(std::move(file), path, format, std::move(stop));
    throw ForeignFileError(head, path.string());
}

}  // namespace

std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    return BoundCellTexts(OpenByFormat(path, format, std::move(stop)), path.string());
}

}  // namespace somvara
