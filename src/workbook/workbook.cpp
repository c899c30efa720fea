#include "workbook/workbook.h"

#include <array>
#include <cstring>
#include <fstream>

#include "workbook/formats.h"

namespace somvara {

std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, NumberFormat format)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Error("cannot open the file: " + std::string(std::strerror(errno)), ErrorPlace{path.string(), {}, {}});
    std::array<unsigned char, 8> magic{};
    file.read(reinterpret_cast<char*>(magic.data()), magic.size());
    const auto got = static_cast<std::size_t>(file.gcount());

    static constexpr std::array<unsigned char, 4> zip{'P', 'K', 3, 4};
    static constexpr std::array<unsigned char, 8> compound{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (got >= zip.size() && std::memcmp(magic.data(), zip.data(), zip.size()) == 0)
        return OpenXlsxWorkbook(path, format);
    if (got >= compound.size() && std::memcmp(magic.data(), compound.data(), compound.size()) == 0)
        return OpenXlsWorkbook(path, format);
    throw Error("not a workbook (neither .xlsx nor .xls)", ErrorPlace{path.string(), {}, {}});
}

}  // namespace somvara
