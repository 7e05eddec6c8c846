// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace knihy::platform {

// Identifies a file by its device and inode number, so that different paths or descriptors of one
// file give the same pair; here symbolic links are followed, and a failed lookup gives nullopt.
std::optional<FileIdentity> FileIdentity::OfPath(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity(info.st_dev, info.st_ino);
}

// A symbolic link is identified as itself, not as the file it points to.
std::optional<FileIdentity> FileIdentity::OfName(const std::string& path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity(info.st_dev, info.st_ino);
}

std::optional<FileIdentity> FileIdentity::OfOpenFile(std::intptr_t handle) noexcept
{
    struct stat info = {};
    if (handle < 0 || ::fstat(static_cast<int>(handle), &info) != 0)
        return std::nullopt;
    return FileIdentity(info.st_dev, info.st_ino);
}

std::optional<FileIdentity> FileIdentity::OfStandardOutput()
{
    return OfOpenFile(STDOUT_FILENO);
}

} // namespace knihy::platform
