/*
 * Reads an INI file into sections of raw lines, answers look-ups on them and writes them back.
 * Changes stay in memory until Save is called. Lines are split into name and value only during a
 * look-up, so the rest of the file goes through load and save as text. Lines before the first
 * section are held apart and written first again.
 */
#include "uninstall/registry_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace somvara::uninstall {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool IsBelow(const std::string& key, const std::string& parent)
{
    // The backslash must follow the parent's name directly: "A\Somvara\x" is below "A\Somvara",
    // while "A\Somvara2" is not.
    return key.size() > parent.size() && key[parent.size()] == '\\' && SameName(key.substr(0, parent.size()), parent);
}

std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<RegistryStore> RegistryStore::Load(const std::string& path)
{
    RegistryStore store;
    store.path_ = path;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A file known to be missing gives an empty store that Save can create. If its existence
        // cannot be determined, an empty store might later overwrite real content, so loading
        // fails.
        if (error)
            return std::nullopt;
        return store;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trimmed(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            store.sections_.push_back({t.substr(1, t.size() - 2), {}});
        } else if (store.sections_.empty()) {
            store.prelude_.push_back(line);
        } else {
            store.sections_.back().lines.push_back(line);
        }
    }
    // getline stops both at the end and on a read error. A store cut short by an error must not be
    // returned, as saving it would lose the rest.
    if (in.bad())
        return std::nullopt;
    return store;
}

const RegistryStore::Section* RegistryStore::Find(const std::string& key) const
{
    // The first of several sections with the same name is used. The pointer holds only until
    // sections_ changes.
    for (const Section& s : sections_)
        if (SameName(s.name, key))
            return &s;
    return nullptr;
}

bool RegistryStore::HasKey(const std::string& key) const { return Find(key) != nullptr; }

std::optional<std::string> RegistryStore::Value(const std::string& key, const std::string& name) const
{
    const Section* s = Find(key);
    if (!s)
        return std::nullopt;
    for (const std::string& line : s->lines) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (SameName(Trimmed(line.substr(0, eq)), name)) {
            // Only the name is trimmed; the value keeps its spaces, so "a = b" gives " b". The
            // carriage return of a CRLF line is taken off.
            std::string v = line.substr(eq + 1);
            if (!v.empty() && v.back() == '\r')
                v.pop_back();
            return v;
        }
    }
    return std::nullopt;
}

void RegistryStore::CreateKey(const std::string& key)
{
    if (!HasKey(key))
        sections_.push_back({key, {}});
}

bool RegistryStore::DeleteKeyTree(const std::string& key)
{
    const auto before = sections_.size();
    std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, key) || IsBelow(s.name, key); });
    return sections_.size() != before;
}

bool RegistryStore::Save() const
{
    std::ostringstream text;
    for (const std::string& line : prelude_)
        text << line << '\n';
    for (const Section& s : sections_) {
        text << '[' << s.name << "]\n";
        for (const std::string& line : s.lines)
            text << line << '\n';
    }
    const std::string temp = path_ + ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << text.str()) || !out.flush()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace somvara::uninstall
