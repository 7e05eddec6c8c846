// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"
#include "HeldFiles.h"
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

// A path as its folder (with its slash, or empty) and its name. Followed, a
// symbolic link keeps pointing where it did: the file it names is the one
// replaced. Otherwise the name is taken as it is given.
std::pair<std::string, std::string> FolderAndName(const std::string& path, OutputFile::Links links)
{
    std::string target = path;
    char* resolved =
        links == OutputFile::Links::Follow ? ::realpath(path.c_str(), nullptr) : nullptr;
    if (resolved != nullptr) {
        target = resolved;
        std::free(resolved);
    }
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// The file an output to `target` would replace.
std::optional<FileIdentity> Replaced(const std::string& target, OutputFile::Links links)
{
    return links == OutputFile::Links::Follow ? FileIdentity::OfPath(target)
                                              : FileIdentity::OfName(target);
}

} // namespace

std::size_t OutputFile::RemoveLeftovers(const std::string& path, Links links)
{
    const auto [directory, name] = FolderAndName(path, links);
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

std::error_code OutputFile::OpenStandardOutput() noexcept
{
    Discard();
    error_.clear();
    if (HeldFiles::Hold(FileIdentity::OfStandardOutput()))
        return error_ = HeldFileError();
    fd_ = STDOUT_FILENO;
    return {};
}

std::error_code OutputFile::Open(const std::string& path, Links links)
{
    Discard();
    error_.clear();
    target_ = path;
    links_ = links;
    if (HeldFiles::Hold(Replaced(path, links)))
        return error_ = HeldFileError();

    struct stat existing = {};
    const bool exists = (links == Links::Follow ? ::stat(path.c_str(), &existing)
                                                : ::lstat(path.c_str(), &existing)) == 0;
    // Not followed, whatever is at the name (a link, a pipe) is replaced.
    if (exists && !S_ISREG(existing.st_mode) && links == Links::Follow) {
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

    const auto [directory, name] = FolderAndName(path, links);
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
    const mode_t mode =
        exists && S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : NewFileMode();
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
        // The name may have been given another file since Open.
        if (HeldFiles::Hold(Replaced(target_, links_))) {
            error_ = HeldFileError();
            Discard();
            return error_;
        }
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
