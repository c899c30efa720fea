/*
 * Replaces a file as a whole: the new content goes to a temporary file in the same folder, is
 * synced to disk and then renamed over the target. TemporaryFile owns the descriptor and the name,
 * and DescriptorBuffer lets the caller write through an ordinary ostream while keeping the errno
 * of a failed write. A failure at any step before the rename throws, which removes the temporary
 * file and leaves the target as it was.
 */
#include "ffdata/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "declaration/error.h"

namespace somvara {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what, int error)
{
    throw Error(what + ": " + std::strerror(error), ErrorPlace{path.string(), {}, {}});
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
    // Called when the buffer is full; after a successful drain it is empty, so there is room for
    // the character that did not fit.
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
        // A write may take only part of the data, so the rest is offered again. EINTR repeats the
        // same write; another error is stored and ends the loop.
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
        // The buffer is emptied even after an error, dropping what was not written; the stored
        // error makes each later drain fail.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target)
    {
        // created like any new file (0666 less the umask), under a name nobody else holds
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
            name_ = target.string() + suffix;
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // Only a name already taken is worth another random suffix; other errors would come
            // back the same.
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            Fail(target, "cannot create a temporary file beside it", errno);
    }

    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }

    int Close()
    {
        int result = ::close(fd_);
        // Cleared even when close fails, so the destructor does not close a number that may by
        // then belong to another file.
        fd_ = -1;
        return result;
    }

    int RenameTo(const std::filesystem::path& target)
    {
        int result = ::rename(name_.c_str(), target.c_str());
        renamed_ = result == 0;
        return result;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

void SyncFolder(const std::filesystem::path& folder)
{
    // makes the rename itself durable; a folder that cannot be synced loses nothing
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write)
{
    TemporaryFile temporary(target);

    DescriptorBuffer buffer(temporary.fd());
    std::ostream out(&buffer);
    write(out);
    // The buffer does not drain itself when destroyed, so without this flush the last part of up
    // to 64 KiB would be lost.
    out.flush();
    if (buffer.error() != 0)
        Fail(target, "cannot write the file", buffer.error());
    // Catches a stream that `write` left failed with no descriptor error to report, hence the
    // general EIO.
    if (!out)
        Fail(target, "cannot write the file", EIO);
    // Must precede the rename, or a crash could leave the target's name on content that never
    // reached the disk.
    if (::fsync(temporary.fd()) != 0)
        Fail(target, "cannot write the file to disk", errno);
    if (temporary.Close() != 0)
        Fail(target, "cannot write the file", errno);
    if (temporary.RenameTo(target) != 0)
        Fail(target, "cannot replace the file", errno);
    SyncFolder(target.parent_path());
}

void CreateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0777) == 0)
        return;
    int error = errno;
    struct stat status {};
    // An existing folder counts as success, also through a symbolic link, since stat follows it;
    // anything else under that name is reported as ENOTDIR.
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    Fail(folder, "cannot create the folder", error == EEXIST ? ENOTDIR : error);
}

}  // namespace somvara
