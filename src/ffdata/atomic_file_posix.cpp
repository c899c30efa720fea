#include "ffdata/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "declaration/system_error_text.h"
#include "declaration/write_error.h"
#include "ffdata/kept_file.h"

namespace somvara {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, int error)
{
    if (FileInUse(error))
        throw FileInUseError(path.string());
    throw WriteError(path.string(), error);
}

// Buffered output to a file descriptor that remembers the first write error.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(1 << 16)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            ssize_t written = ::write(fd_, data, left);
            if (written < 0) {
                if (errno != EINTR)
                    error_ = errno;
                continue;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// The file a chain of symbolic links finally names; it need not exist yet.
fs::path FollowLinks(const fs::path& target)
{
    fs::path path = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            Fail(target, error.value());
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    Fail(target, ELOOP);
}

// Permission bits of the file about to be replaced, none when there is none yet.
// Like an editor, a file without any write bit counts as read-only even for the
// superuser, whom the access check alone would let through.
std::optional<mode_t> ReplaceableMode(const fs::path& file, const fs::path& target)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        Fail(target, errno);
    }
    if (S_ISDIR(status.st_mode))
        Fail(target, EISDIR);
    if (!S_ISREG(status.st_mode))
        throw WriteError(target.string(), "tai ne paprastas failas");
    if ((status.st_mode & 0222) == 0)
        Fail(target, EACCES);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        Fail(target, errno);
    return status.st_mode & 0777;
}

// The longest name of one folder entry most file systems take.
constexpr std::size_t kLongestEntryName = 255;

// Beside the file, its name with a random suffix; a long name is cut to leave room for it.
std::string TemporaryName(const fs::path& file)
{
    static std::random_device random;
    char suffix[32];
    const int suffixLength = std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
    std::string name = file.filename().string();
    name.resize(std::min(name.size(), kLongestEntryName - static_cast<std::size_t>(suffixLength)));
    return (file.parent_path() / (name + suffix)).string();
}

bool UnnamedFilesUnsupported(int error)
{
    // old kernels read O_TMPFILE as O_DIRECTORY and answer EISDIR
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The new file until it is renamed over the target; removed on every other way out.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& file, const fs::path& target, TemporaryKind kind) : target_(target)
    {
        const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        if (kind == TemporaryKind::Unnamed) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return;
            if (!UnnamedFilesUnsupported(errno))
                Fail(target, errno);
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = TemporaryName(file);
            fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            const int error = errno;
            name_.clear();
            Fail(target, error);
        }
    }

    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }

    // Gives the file a name if it has none, closes it and renames it over `file`.
    void ReplaceFile(const fs::path& file)
    {
        if (name_.empty())
            LinkUnder(file);
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            Fail(target_, errno);
        if (::rename(name_.c_str(), file.c_str()) != 0)
            Fail(target_, errno);
        name_.clear();
    }

private:
    void LinkUnder(const fs::path& file)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryName(file);
            int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            const int error = errno;
            // without /proc the descriptor itself is linked, where the kernel allows it
            if (linked != 0 && error != EEXIST)
                linked = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (linked == 0) {
                name_ = name;
                return;
            }
            if (error != EEXIST)
                Fail(target_, error);
        }
        Fail(target_, EEXIST);
    }

    fs::path target_;
    std::string name_;  // empty while the file has no name
    int fd_ = -1;
};

void SyncFolder(const fs::path& folder)
{
    // makes the rename itself durable; a folder that cannot be synced loses nothing
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether the file holds exactly the bytes written to `fd`; a file that cannot be read differs.
bool SameBytes(int fd, const fs::path& file)
{
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (other < 0)
        return false;
    struct stat mine {};
    struct stat theirs {};
    bool same = ::fstat(fd, &mine) == 0 && ::fstat(other, &theirs) == 0 && mine.st_size == theirs.st_size;
    std::vector<char> a(1 << 16);
    std::vector<char> b(a.size());
    for (off_t offset = 0; same && offset < mine.st_size;) {
        const ssize_t got = ::pread(fd, a.data(), a.size(), offset);
        same = got > 0 && ::pread(other, b.data(), static_cast<std::size_t>(got), offset) == got &&
               std::equal(a.begin(), a.begin() + got, b.begin());
        offset += got;
    }
    ::close(other);
    return same;
}

std::optional<fs::path> Replace(const fs::path& target, const std::function<void(std::ostream&)>& write,
                                TemporaryKind kind, const EarlierFileKeeping* keeping)
{
    const fs::path file = FollowLinks(target);
    const std::optional<mode_t> mode = ReplaceableMode(file, target);
    TemporaryFile temporary(file, target, kind);
    // set after creation, so the umask does not narrow the kept bits
    if (mode && ::fchmod(temporary.fd(), *mode) != 0)
        Fail(target, errno);

    DescriptorBuffer buffer(temporary.fd());
    std::ostream out(&buffer);
    write(out);
    out.flush();
    if (buffer.error() != 0)
        Fail(target, buffer.error());
    if (!out)
        Fail(target, EIO);
    if (::fsync(temporary.fd()) != 0)
        Fail(target, errno);

    // the earlier file is on disk under its kept name before the new one takes its place
    std::optional<fs::path> kept;
    if (keeping && mode && !SameBytes(temporary.fd(), file))
        kept = KeepEarlierFile(file, *keeping);
    try {
        if (kept && keeping->kept)
            keeping->kept(*kept);
        temporary.ReplaceFile(file);
    } catch (...) {
        // the kept name goes only while the earlier file still stands at the target
        if (kept && ::access(file.c_str(), F_OK) == 0)
            ::unlink(kept->c_str());
        throw;
    }
    SyncFolder(file.parent_path());
    return kept;
}

}  // namespace

void WriteFileAtomically(const fs::path& target, const std::function<void(std::ostream&)>& write, TemporaryKind kind)
{
    Replace(target, write, kind, nullptr);
}

std::optional<fs::path> WriteFileKeepingEarlier(const fs::path& target, const std::function<void(std::ostream&)>& write,
                                                const EarlierFileKeeping& keeping)
{
    return Replace(target, write, TemporaryKind::Unnamed, &keeping);
}

void CreateFolder(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0777) == 0)
        return;
    int error = errno;
    struct stat status {};
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    Fail(folder, error == EEXIST ? ENOTDIR : error);
}

}  // namespace somvara
