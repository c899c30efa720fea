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

// Sets when `path` was last changed to 2025-03-04 05:06:07 local time, the time a kept copy
// of it is then named by: "2025-03-04 05-06-07".
void SetKnownModificationTime(const std::filesystem::path& path);
inline constexpr const char* kKnownModificationStamp = "2025-03-04 05-06-07";

}  // namespace somvara::test
