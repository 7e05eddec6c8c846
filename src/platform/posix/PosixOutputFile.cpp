// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace knihy::platform {
namespace {

std::error_code LastError() noexcept
{
    return {errno, std::generic_category()};
}

mode_t NewFileMode() noexcept
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A path as its folder (with its slash, or empty) and its name. A symbolic
// link keeps pointing where it did: the file it names is the one replaced.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

} // namespace

std::size_t OutputFile::RemoveLeftovers(const std::string& path)
{
    const auto [directory, name] = FolderAndName(path);
    DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsPartialName(entry->d_name, name))
            continue;
        const std::string leftover = directory + entry->d_name;
        // Not through a symbolic link, and without waiting on a FIFO.
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        // A writer holds its lock until it closes the file; a killed one
        // holds none.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= LeftoverAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(leftover.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(folder);
    return removed;
}

OutputFile::~OutputFile()
{
    Discard();
}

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

    const auto [directory, name] = FolderAndName(path);
    target_ = directory + name;
    std::string pattern =
        directory + name + std::string(PartialSuffix) + std::string(PartialRandomLength, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return error_ = LastError();
    fd_ = fd;
    ownsDescriptor_ = true;
    temporary_ = buffer.data();
    // Held while it is written, so that RemoveLeftovers knows it from a
    // killed writer's. Where the file system has no locks, RemoveLeftovers
    // cannot lock it either and leaves every leftover there.
    (void)::flock(static_cast<int>(fd_), LOCK_EX | LOCK_NB);
    const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
    if (::fchmod(static_cast<int>(fd_), mode) != 0) {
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
        if (n == 0)
            return error_ = std::make_error_code(std::errc::io_error);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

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
        temporary_.clear();
    }
    return {};
}

} // namespace knihy::platform
