// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace knihy::platform {
namespace {

std::error_code LastError() noexcept
{
    return {errno, std::generic_category()};
}

// The mask can be read with umask only by setting it, so it is put back at once. A mask of 022
// gives 0644.
mode_t NewFileMode() noexcept
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::~OutputFile()
{
    Discard();
}

// Closes only a descriptor opened here, so standard output stays open, and deletes a temporary
// file not yet renamed. Calling it again does nothing more.
void OutputFile::Discard() noexcept
{
    if (ownsDescriptor_ && fd_ >= 0)
        ::close(static_cast<int>(fd_));
    fd_ = -1;
    ownsDescriptor_ = false;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void OutputFile::OpenStandardOutput() noexcept
{
    Discard();
    fd_ = STDOUT_FILENO;
    error_.clear();
}

std::error_code OutputFile::Open(const std::string& path)
{
    Discard();
    error_.clear();
    target_ = path;

    // stat follows links, so a link to a device counts as a device.
    struct stat existing = {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device, a pipe: written as it is; there is nothing to replace.
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return error_ = LastError();
        fd_ = fd;
        ownsDescriptor_ = true;
        return {};
    }

    // A symbolic link keeps pointing where it did: its target is replaced.
    if (exists) {
        // Renaming over the link's own name would replace the link, so the resolved path becomes
        // the target. If it cannot be resolved, the given path stays.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    // The temporary file shares the target's directory because rename cannot cross file systems.
    // "out/list.csv" splits into "out/" and "list.csv"; a bare name leaves the directory empty.
    const std::size_t slash = target_.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = directory + "." + name + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return error_ = LastError();
    fd_ = fd;
    ownsDescriptor_ = true;
    temporary_ = buffer.data();
    // mkostemp creates the file for its owner alone, so the replaced file's permissions, or those
    // of an ordinary new file, are set explicitly.
    const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
    if (::fchmod(static_cast<int>(fd_), mode) != 0) {
        // Kept before Discard, whose close and unlink may change errno.
        error_ = LastError();
        Discard();
        return error_;
    }
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) noexcept
{
    if (error_)
        return error_;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(static_cast<int>(fd_), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return error_ = LastError();
        // Ends the loop when write makes no progress.
        if (n == 0)
            return error_ = std::make_error_code(std::errc::io_error);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// The order matters: contents are synced and closed before the rename, so the target's name never
// leads to contents that failed to reach the disk. An earlier write error stops it here and the
// target stays untouched.
std::error_code OutputFile::Commit()
{
    if (error_) {
        Discard();
        return error_;
    }
    if (!temporary_.empty() && ::fsync(static_cast<int>(fd_)) != 0) {
        error_ = LastError();
        Discard();
        return error_;
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(static_cast<int>(fd_)) != 0 && errno != EINTR) {
        // The descriptor is gone even after a failed close, so Discard must not close that number
        // again.
        fd_ = -1;
        error_ = LastError();
        Discard();
        return error_;
    }
    fd_ = -1;
    ownsDescriptor_ = false;
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error_ = LastError();
            Discard();
            return error_;
        }
        // The name no longer belongs to this output, so a later Discard must not unlink it.
        temporary_.clear();
    }
    return {};
}

} // namespace knihy::platform
