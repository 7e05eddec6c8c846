/*
 * Wraps one POSIX descriptor, which the object owns and closes when it is destroyed, reopened or
 * assigned to. An open call comes first and leaves the object closed if it fails; with no file
 * open, fd_ is -1 and the system calls fail instead of touching another file. Read, Write and Seek
 * share the descriptor's position, while ReadAt and WriteAt take their own offset and leave it
 * alone. Calls interrupted by a signal are repeated, except close.
 */
#include "PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace knihy::platform {
namespace {

std::error_code LastError() noexcept
{
    return {errno, std::generic_category()};
}

// An open-file-description lock on the whole file: it belongs to this open
// file, not to the process, so a second open in the same process conflicts
// too. Kernels without it fall back to flock, which behaves the same here.
bool LockExclusive(int fd) noexcept
{
    // Zeroed as a whole because an open-file-description lock demands that l_pid be 0.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 reaches to the end of the file however far it grows.
    lock.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    // Only EINVAL means the kernel lacks this lock. Another error, such as EAGAIN when someone
    // else holds it, is the final answer: flock does not see these locks on Linux and could grant
    // a second one.
    if (errno != EINVAL)
        return false;
#endif
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

PosixFile::~PosixFile()
{
    Close();
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// fd_ is set only once the lock is held. The lock attempt does not wait: a file locked elsewhere
// is reported as an error at once.
std::error_code PosixFile::OpenOrCreateLocked(const std::string& path)
{
    Close();
    int fd = -1;
    do {
        // There is no O_TRUNC, as the file may belong to another holder until the lock is taken.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    if (!LockExclusive(fd)) {
        // Saved before close, which may change errno.
        const std::error_code error = LastError();
        ::close(fd);
        return error;
    }
    fd_ = fd;
    return {};
}

std::error_code PosixFile::OpenReadOnly(const std::string& path)
{
    Close();
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    fd_ = fd;
    return {};
}

void PosixFile::Close() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Gives -1 when no file is open or fstat fails; the position does not move.
std::int64_t PosixFile::Size() const noexcept
{
    struct stat info = {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

// Returns the new position counted from the file's start, whatever the origin, or -1 on failure.
std::int64_t PosixFile::Seek(std::int64_t distance, Origin origin) noexcept
{
    const int whence = origin == Origin::Begin     ? SEEK_SET
                       : origin == Origin::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t position = ::lseek(fd_, static_cast<off_t>(distance), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

// Repeats short reads until count bytes are in or the file ends. If 100 are asked for and read
// gives 60 and then 0, the result is 60. An error after those 60 also gives 60; -1 means that
// nothing was read before the error.
std::int64_t PosixFile::Read(void* buffer, std::size_t count) noexcept
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PosixFile::Write(const void* buffer, std::size_t count) noexcept
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure here, since repeating a write that makes no progress might never
        // end.
        if (n <= 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PosixFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const noexcept
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PosixFile::WriteAt(const void* buffer, std::size_t count,
                                std::uint64_t offset) noexcept
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// Can also lengthen the file, the added part reading as zeros. The position stays where it was,
// even past a new, shorter end.
std::error_code PosixFile::Truncate(std::uint64_t size) noexcept
{
    int result = 0;
    do {
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code{} : LastError();
}

// fdatasync waits for the data and the metadata needed to read it back, such as a changed size,
// but not for the timestamps.
std::error_code PosixFile::DataSync() noexcept
{
    int result = 0;
    do {
        result = ::fdatasync(fd_);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code{} : LastError();
}

} // namespace knihy::platform
