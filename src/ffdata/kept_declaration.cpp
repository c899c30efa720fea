#include "ffdata/kept_declaration.h"

#include <exception>
#include <string>
#include <string_view>

#include "declaration/path_text.h"
#include "declaration/text.h"
#include "ffdata/header.h"
#include "ffdata/kept_file.h"
#include "ffdata/reader.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

// a header value is the document's text: it must not make a folder, a name Windows refuses or
// one too long for a folder entry
constexpr std::size_t kLongestPart = 40;

std::string NamePart(std::string_view value)
{
    std::string part;
    for (const char c : Trim(value)) {
        const bool refused =
            static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
        part += refused ? '_' : c;
    }
    if (part.size() > kLongestPart) {
        std::size_t cut = kLongestPart;
        // not inside a character
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80)
            --cut;
        part.resize(cut);
    }
    return part;
}

void Append(std::string& name, const std::string& part)
{
    if (!part.empty())
        name += ' ' + part;
}

}  // namespace

fs::path KeptDeclarationStem(const fs::path& earlier, const fs::path& name)
{
    std::string stem = Utf8Path(name);
    try {
        RowLists rows;
        DocumentHeader header;
        ImportFFData(earlier, rows, header);
        Append(stem, NamePart(header.mmId.value_or("")));
        Append(stem, NamePart(header.mmMetai.value_or("")));
    } catch (const std::exception&) {
        // no declaration, or none that can be read: its own name and time tell it apart
    }
    Append(stem, ModificationStamp(earlier));
    return PathFromUtf8(stem);
}

EarlierFileKeeping DeclarationKeeping(const fs::path& target)
{
    EarlierFileKeeping keeping;
    keeping.folder = target.parent_path() / PathFromUtf8(kKeptFolderName);
    const fs::path name = target.stem();
    keeping.stem = [name](const fs::path& earlier) { return KeptDeclarationStem(earlier, name); };
    keeping.extension = target.extension();
    return keeping;
}

}  // namespace somvara
