/*
 * Gives tests folders and files that clean up after themselves, and helpers to read a file whole
 * and to fix its modification time.
 */
#include "support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace somvara::test {

TempDir::TempDir()
{
    static std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "somvara-test-%08x", random());
        // Eight hex digits after the 13-character prefix make 21 characters, well within the
        // buffer.
        std::error_code error;
        // a new folder only: one that exists may be another test's
        if (std::filesystem::create_directory(base / name, error)) {
            path_ = base / name;
            return;
        }
        // A name already taken by a folder gives false without an error and leads to another
        // attempt; a real error ends the search at once.
        if (error)
            throw std::system_error(error, "cannot make a temporary folder");
    }
    throw std::runtime_error("cannot make a temporary folder: every name taken");
}

TempDir::~TempDir()
{
    // a test may have taken the write permission away to see a write fail
    std::error_code ignored;
    // Adds the owner's rights to the folder itself, since its entries could not be removed without
    // them. Failures are dropped because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempPath(const std::string& name)
{
    // Made on the first call and shared by all later ones, so equal names give the same path.
    static const TempDir folder;
    return (folder / name).string();
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes unchanged; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void SetKnownModificationTime(const std::filesystem::path& path)
{
    std::tm local{};
    local.tm_year = 2025 - 1900;
    // Months count from 0, so 2 is March. The -1 below lets mktime work out whether daylight
    // saving applies.
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);
    std::filesystem::last_write_time(path,
                                     std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)));
}

}  // namespace somvara::test
