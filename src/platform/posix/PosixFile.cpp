// SPDX-License-Identifier: GPL-3.0-or-later
#include "File.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace knihy::platform {
namespace {

// Wraps one POSIX descriptor, kept in handle_ and -1 when nothing is open. Both open methods close
// what was open before, store the new descriptor and finish with Hold(); Close() calls Release()
// before the descriptor goes. Reads and writes go on after EINTR and after short transfers, so a
// count below the one asked for means the end of the file or an error met after some bytes. Seek,
// Read and Write work at the descriptor's own position, while ReadAt and WriteAt take an offset
// and leave that position alone.
std::error_code LastError() noexcept
{
    return {errno, std::generic_category()};
}

// An open-file-description lock on the whole file: it belongs to this open
// file, not to the process, so a second open in the same process conflicts
// too. Kernels without it fall back to flock, which behaves the same here.
bool LockExclusive(int fd) noexcept
{
    // The zeroing is needed: an open-file-description lock is refused with EINVAL unless l_pid is
    // 0.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 reaches to the end of the file however far it grows, so bytes appended later
    // are locked too.
    lock.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    // Only EINVAL, an unknown command, goes on to flock. After a conflict flock must not be tried:
    // it can be a separate kind of lock that does not see the one already held.
    if (errno != EINVAL)
        return false;
#endif
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A process that writes past its file-size limit (RLIMIT_FSIZE) gets SIGXFSZ,
// which ends it by default. Ignored, the write fails with EFBIG instead and
// is undone like a write to a full disk. A handler someone else installed is
// left alone.
void IgnoreFileSizeSignal() noexcept
{
    struct sigaction current = {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0)
        return;
    // The flag is tested first because sa_handler and sa_sigaction may share storage; sa_handler
    // means something only without SA_SIGINFO.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

} // namespace

File::~File()
{
    Close();
}

// The source is left with -1 and no held identity, so its destructor has no descriptor to close.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), held_(std::exchange(other.held_, std::nullopt))
{}

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-assignment would close the very file it is to keep.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
        held_ = std::exchange(other.held_, std::nullopt);
    }
    return *this;
}

std::error_code File::OpenOrCreateLocked(const std::string& path)
{
    Close();
    int fd = -1;
    do {
        // No O_TRUNC here: the lock is not held yet, and the file may be in use by another opener.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    if (!LockExclusive(fd)) {
        // A held lock may be told by EACCES as well as EAGAIN; it is never
        // a file that may not be written (File::RefusalOf).
        const std::error_code error =
            errno == EACCES ? std::make_error_code(std::errc::resource_unavailable_try_again)
                            : LastError();
        ::close(fd);
        return error;
    }
    handle_ = fd;
    if (const std::error_code error = Hold())
        return error;
    IgnoreFileSizeSignal();
    return {};
}

std::error_code File::OpenReadOnly(const std::string& path)
{
    Close();
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    handle_ = fd;
    return Hold();
}

void File::Close() noexcept
{
    Release();
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
}

// Asks the system each time, so growth through another descriptor is seen too; -1 when nothing is
// open or fstat fails.
std::int64_t File::Size() const noexcept
{
    struct stat info = {};
    if (handle_ < 0 || ::fstat(handle_, &info) != 0)
        return -1;
    return info.st_size;
}

bool File::IsNamedBy(const std::string& path) const noexcept
{
    struct stat open = {};
    struct stat named = {};
    if (handle_ < 0 || ::fstat(handle_, &open) != 0 || ::stat(path.c_str(), &named) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. A link count of 0
    // means that the open file has lost every name.
    return open.st_nlink > 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::int64_t File::NextData(std::uint64_t from) const noexcept
{
    // Although the method is const, this moves the descriptor's position, so a later Read or Write
    // must Seek first; ReadAt and WriteAt are not affected.
    const off_t data = ::lseek(handle_, static_cast<off_t>(from), SEEK_DATA);
    if (data >= 0)
        return data;
    // No data at or after `from`: the rest is a hole, or `from` is past the end. Where holes are
    // reported, a 1 MiB file with data only in its first 4 KiB gives 1048576 for 8192.
    if (errno == ENXIO)
        return Size();
    // Where holes cannot be looked up, `from` itself counts as data, so nothing is skipped by
    // mistake.
    return static_cast<std::int64_t>(from);
}

std::int64_t File::Seek(std::int64_t distance, Origin origin) noexcept
{
    const int whence = origin == Origin::Begin     ? SEEK_SET
                       : origin == Origin::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t position = ::lseek(handle_, static_cast<off_t>(distance), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t File::Read(void* buffer, std::size_t count) noexcept
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are not lost to a later error: the short count is returned, and -1
        // only when there are none.
        if (n < 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        // The end of the file. With 60 bytes left and 100 asked for, the first read gives 60, the
        // second 0, and the result is 60.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::Write(const void* buffer, std::size_t count) noexcept
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 stops as well, or the loop might never end. If a disk fills after 1000 of
        // 4096 bytes, 1000 is returned, so callers must compare the count with what they asked
        // for.
        if (n <= 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const noexcept
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Each turn moves the buffer and the offset on by the same `done`, so a short read
        // continues exactly where it stopped.
        const ssize_t n =
            ::pread(handle_, bytes + done, count - done, static_cast<off_t>(offset + done));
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

std::int64_t File::WriteAt(const void* buffer, std::size_t count, std::uint64_t offset) noexcept
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(handle_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// Also lengthens a file when `size` is past its end; the added bytes read as zeros.
std::error_code File::Truncate(std::uint64_t size) noexcept
{
    int result = 0;
    do {
        result = ::ftruncate(handle_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code{} : LastError();
}

// Flushes the data and what is needed to read it back, such as a new size, but not necessarily the
// timestamps.
std::error_code File::DataSync() noexcept
{
    int result = 0;
    do {
        result = ::fdatasync(handle_);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code{} : LastError();
}

// A new or renamed file's name is kept in its folder, so syncing the file alone need not make the
// name last through a crash.
std::error_code File::SyncDirectoryOf(const std::string& path) noexcept
{
    // "a.db" gives ".", "/a.db" gives "/" and "/x/a.db" gives "/x". Without the case for slash 0
    // the folder would be an empty string, which cannot be opened.
    const std::string::size_type slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".")
                                  : slash == 0               ? std::string("/")
                                                             : path.substr(0, slash);
    int fd = -1;
    do {
        fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LastError();
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // EINVAL says that the file system cannot sync a folder, which counts as success. The error is
    // taken before close, which may change errno.
    const std::error_code error = result == 0 || errno == EINVAL ? std::error_code{} : LastError();
    ::close(fd);
    return error;
}

} // namespace knihy::platform
