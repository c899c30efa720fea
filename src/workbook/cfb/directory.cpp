#include "workbook/cfb/directory.h"

#include <utf8.h>

#include <iterator>

#include "workbook/cfb/compound_file_error.h"
#include "workbook/cfb/little_endian.h"

namespace somvara::cfb {
namespace {

constexpr std::size_t kNameUnits = 32;

// the code points come checked or replaced: they are written as they are
void AppendUtf8(std::string& out, std::uint32_t c) { utf8::unchecked::append(c, std::back_inserter(out)); }

// The name ends at its first NUL; the stored length is only a hint that some writers get wrong.
std::string EntryName(std::span<const std::uint8_t> entry)
{
    std::u16string units;
    for (std::size_t i = 0; i < kNameUnits; ++i) {
        const char16_t unit = ReadU16(entry, 2 * i);
        if (unit == 0)
            break;
        units += unit;
    }
    std::string name;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(name, c);
    }
    return name;
}

EntryType TypeOf(std::uint8_t value)
{
    switch (value) {
    case 1: return EntryType::Storage;
    case 2: return EntryType::Stream;
    case 5: return EntryType::Root;
    default: return EntryType::Empty;  // unused, and the never-used lock-bytes and property kinds
    }
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<DirectoryEntry> ParseDirectory(std::span<const std::uint8_t> bytes, bool smallSectors)
{
    std::vector<DirectoryEntry> entries;
    entries.reserve(bytes.size() / kDirectoryEntrySize);
    for (std::size_t at = 0; at + kDirectoryEntrySize <= bytes.size(); at += kDirectoryEntrySize) {
        const auto raw = bytes.subspan(at, kDirectoryEntrySize);
        DirectoryEntry entry;
        entry.type = TypeOf(raw[66]);
        if (entry.type != EntryType::Empty)
            entry.name = EntryName(raw);
        entry.left = ReadU32(raw, 68);
        entry.right = ReadU32(raw, 72);
        entry.child = ReadU32(raw, 76);
        entry.startSector = ReadU32(raw, 116);
        entry.size = smallSectors ? ReadU32(raw, 120) : ReadU64(raw, 120);
        entries.push_back(std::move(entry));
    }
    return entries;
}

DirectoryTree WalkDirectory(const std::vector<DirectoryEntry>& entries)
{
    if (entries.empty() || entries[0].type != EntryType::Root)
        throw CompoundFileError(DamageKind::BadDirectory, "Root Entry");

    DirectoryTree tree;
    tree.parent.assign(entries.size(), kNoEntry);
    tree.children.resize(entries.size());
    std::vector<bool> reached(entries.size());
    reached[0] = true;

    auto reach = [&](std::uint32_t id, std::uint32_t storage) {
        if (id >= entries.size() || entries[id].type == EntryType::Empty || entries[id].type == EntryType::Root)
            throw CompoundFileError(DamageKind::BadDirectory, "entry " + std::to_string(id));
        if (reached[id])
            throw CompoundFileError(DamageKind::DirectoryLoop, "entry " + std::to_string(id));
        reached[id] = true;
        tree.parent[id] = storage;
    };

    // storages still to open; each entry is reached once, so the loops end
    std::vector<std::uint32_t> storages = {0};
    while (!storages.empty()) {
        const std::uint32_t storage = storages.back();
        storages.pop_back();
        // in-order walk of the storage's sibling tree with an explicit stack: a hostile
        // tree may be one long branch
        std::vector<std::uint32_t> pending;
        auto descendLeft = [&](std::uint32_t id) {
            while (id != kNoEntry) {
                reach(id, storage);
                pending.push_back(id);
                id = entries[id].left;
            }
        };
        descendLeft(entries[storage].child);
        while (!pending.empty()) {
            const std::uint32_t id = pending.back();
            pending.pop_back();
            tree.children[storage].push_back(id);
            if (entries[id].type == EntryType::Storage)
                storages.push_back(id);
            descendLeft(entries[id].right);
        }
    }
    return tree;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

}  // namespace somvara::cfb
