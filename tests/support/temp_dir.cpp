#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace somvara::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "somvara-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // a test may have taken the write permission away to see a write fail
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempPath(const std::string& name)
{
    static const TempDir folder;
    return (folder / name).string();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace somvara::test
