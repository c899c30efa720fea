/*
 * Gives a test a throwaway home folder on disk, with helpers to write, read and look up files by
 * paths relative to it. The constructor makes the folder, and the destructor deletes it with what
 * the test left inside.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "uninstall/posix_system.h"

namespace somvara::uninstall::testing {

// A fresh home folder under the system's temporary folder, removed afterwards.
class TempHome {
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "uninstall-home-XXXXXX").string();
        // mkdtemp replaces the six X in place, so the pattern must be a writable string;
        // afterwards it holds the folder's real name.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
    }
    ~TempHome()
    {
        std::error_code ignored;
        // A test may have taken write permission from the folder, and without it the entries could
        // not be deleted.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path(const std::string& relative = {}) const
    {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    UserFolders folders() const { return {path(), path(".config"), path(".local/share")}; }

    void Write(const std::string& relative, const std::string& text) const
    {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    bool Exists(const std::string& relative) const
    {
        std::error_code ignored;
        // symlink_status does not follow links, so a dangling link still counts as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative, ignored));
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path root_;
};

}  // namespace somvara::uninstall::testing
