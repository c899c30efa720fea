/*
 * Gives an existing file a second name, moves files and turns a file's modification time into text
 * for a name. KeepUnder tries a hard link first and turns to KeepCopy only for errors that mean
 * links cannot be made here. Both return false when the new name is taken, so the caller can
 * choose another, and throw KeepError through FailKeeping for other failures. After a link or a
 * copy the folder is synced too, as the new name is an entry in the folder and not part of the
 * file's data.
 */
#include "ffdata/kept_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace somvara {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailKeeping(const fs::path& kept, int error) { throw KeepError(kept.parent_path().string(), error); }

void SyncFolder(const fs::path& folder)
{
    // Best effort: the kept name already exists by now, so a folder that cannot be opened or
    // synced fails nothing.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// FAT and some network file systems have no hard links; a file of another owner may not be
// linked where the kernel protects links
bool LinksImpossible(int error)
{
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

// Owns one descriptor, so a throw from FailKeeping still closes both files of a copy. Copying is
// deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int Close()
    {
        // The result is handed back because some file systems report a failed write only at close.
        // The field becomes -1 even on failure, so the destructor never closes a number that may
        // have been reused.
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed;
    }

private:
    int fd_;
};

// 0, or the errno value of the first failure
int CopyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        // A write may take only part of the bytes: if 40000 of 65536 go out, the next round writes
        // 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

bool KeepCopy(const fs::path& earlier, const fs::path& kept)
{
    Descriptor from(::open(earlier.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        FailKeeping(kept, errno);
    struct stat status {};
    if (::fstat(from.get(), &status) != 0)
        FailKeeping(kept, errno);
    // O_EXCL makes creating and checking one step. Mode 0600 keeps the copy private until fchmod
    // gives it the earlier file's permissions.
    Descriptor to(::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (to.get() < 0) {
        if (errno == EEXIST)
            return false;
        FailKeeping(kept, errno);
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    int error = CopyBytes(from.get(), to.get());
    // Each step runs only while error is 0, so the first failure is the one reported. Times are
    // set after the last write, which would otherwise change them again.
    if (error == 0 && ::fchmod(to.get(), status.st_mode & 0777) != 0)
        error = errno;
    if (error == 0 && ::futimens(to.get(), times) != 0)
        error = errno;
    if (error == 0 && ::fsync(to.get()) != 0)
        error = errno;
    if (error == 0 && to.Close() != 0)
        error = errno;
    // This point is reached only after this call created the file, so the unlink removes its own
    // incomplete copy and not a file found there.
    if (error != 0) {
        ::unlink(kept.c_str());
        FailKeeping(kept, error);
    }
    SyncFolder(kept.parent_path());
    return true;
}

}  // namespace

bool KeepUnder(const fs::path& earlier, const fs::path& kept)
{
    // A link shares the data, times and permissions with the earlier name, so nothing needs
    // copying, and it fails with EEXIST instead of replacing.
    if (::link(earlier.c_str(), kept.c_str()) == 0) {
        SyncFolder(kept.parent_path());
        return true;
    }
    const int error = errno;
    if (error == EEXIST)
        return false;
    if (!LinksImpossible(error))
        FailKeeping(kept, error);
    return KeepCopy(earlier, kept);
}

bool MoveWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw WriteError(to.string(), errno);
    // a file system that cannot refuse to replace: look first
    struct stat status {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as a
    // taken name.
    if (::lstat(to.c_str(), &status) == 0)
        return false;
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw WriteError(to.string(), errno);
    return true;
}

std::string ModificationStamp(const fs::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return {};
    ::tzset();
    struct tm local {};
    if (::localtime_r(&status.st_mtime, &local) == nullptr)
        return {};
    char text[32];
    // The text has no colon or slash and takes nineteen characters for a four-digit year, well
    // within the buffer.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(text, length);
}

}  // namespace somvara
