#include <algorithm>
#include <fstream>
#include <vector>

#include "declaration/text.h"
#include "desktop/settings_file.h"
#include "ffdata/atomic_file.h"

namespace somvara::desktop {

namespace {

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpperLetter(x) == UpperLetter(y); });
}

// CR LF, LF and CR alone each end a line: the file may have been edited anywhere
std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // read through the stream, which takes a read error (a folder of that name) as the end
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text, start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text, start);
    return lines;
}

// "[name]" gives the name; other lines give none.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

// "key = value" gives the key; comments and lines without "=" give none.
std::optional<std::string_view> KeyOf(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || equals == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(0, equals));
}

struct Place {
    // the section's header line, or none
    std::optional<std::size_t> section;
    // the key's line, or none
    std::optional<std::size_t> key;
    // where a missing key goes: after the section's last non-blank line
    std::size_t end = 0;
};

Place Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key)
{
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i])) {
            // the first section of that name is the one the profile functions use
            if (place.section)
                inside = false;
            else if ((inside = SameName(*name, section)))
                place.section = place.end = i;
            continue;
        }
        if (!inside)
            continue;
        if (!Trim(lines[i]).empty())
            place.end = i;
        const auto found = KeyOf(lines[i]);
        if (found && !place.key && SameName(*found, key))
            place.key = i;
    }
    return place;
}

}  // namespace

std::optional<std::string> SettingsFile::Read(std::string_view section, std::string_view key) const
{
    const std::vector<std::string> lines = ReadLines(path_);
    const Place place = Find(lines, section, key);
    if (!place.key)
        return std::nullopt;
    const std::string& line = lines[*place.key];
    return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
}

void SettingsFile::Write(std::string_view section, std::string_view key, std::string_view value) const
{
    std::vector<std::string> lines = ReadLines(path_);
    const Place place = Find(lines, section, key);
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (place.key)
        lines[*place.key] = entry;
    else if (place.section)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.end) + 1, entry);
    else
        lines.insert(lines.end(), {"[" + std::string(section) + "]", entry});
    WriteFileAtomically(path_, [&](std::ostream& out) {
        for (const std::string& line : lines)
            out << line << "\r\n";
    });
}

}  // namespace somvara::desktop
