#include "workbook/workbook.h"

#include <array>
#include <cstring>
#include <fstream>

#include "declaration/system_error_text.h"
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

std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, NumberFormat format)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Error("nepavyksta atverti failo: " + ReadFailureReason(errno), ErrorPlace{path.string(), {}, {}});
    std::array<unsigned char, 8> magic{};
    file.read(reinterpret_cast<char*>(magic.data()), magic.size());
    const auto got = static_cast<std::size_t>(file.gcount());

    static constexpr std::array<unsigned char, 4> zip{'P', 'K', 3, 4};
    static constexpr std::array<unsigned char, 8> compound{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // an OpenDocument spreadsheet is known by its content, whatever its name
    if (got >= zip.size() && std::memcmp(magic.data(), zip.data(), zip.size()) == 0 && IsOdsPackageFile(path))
        return OpenOdsWorkbook(path, format);
    if (got >= zip.size() && std::memcmp(magic.data(), zip.data(), zip.size()) == 0)
        return OpenXlsxWorkbook(path, format);
    if (got >= compound.size() && std::memcmp(magic.data(), compound.data(), compound.size()) == 0)
        return OpenXlsWorkbook(path, format);
    throw Error("not a workbook (neither .xlsx nor .xls)", ErrorPlace{path.string(), {}, {}});
}

}  // namespace somvara
