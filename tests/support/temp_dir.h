#pragma once

#include <filesystem>
#include <string>

namespace somvara::test {

// A folder of its own under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A path in a folder that belongs to this test process and goes when it ends.
std::string TempPath(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace somvara::test
