// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace knihy::platform {

// Which file a name stands for (its device and its number there), to tell
// whether two names, or a name and standard output, are the same file.
class FileIdentity final
{
public:
    // Empty when the file cannot be asked (missing, a console, a pipe on Windows).
    static std::optional<FileIdentity> OfPath(const std::string& path);
    // The name itself: a symbolic link is the link, not the file it points at.
    static std::optional<FileIdentity> OfName(const std::string& path);
    // An open file: the descriptor on POSIX, the HANDLE on Windows.
    static std::optional<FileIdentity> OfOpenFile(std::intptr_t handle) noexcept;
    static std::optional<FileIdentity> OfStandardOutput();

    bool operator==(const FileIdentity&) const = default;

    // True when both are known and name the same file: writing the one
    // would overwrite the other ("is this the catalogue itself?").
    static bool Same(const std::optional<FileIdentity>& first,
                     const std::optional<FileIdentity>& second) noexcept
    {
        return first && second && *first == *second;
    }
    static bool SamePath(const std::string& first, const std::string& second)
    {
        return Same(OfPath(first), OfPath(second));
    }

    // The two numbers that name the file: on POSIX the device and the inode,
    // on Windows the volume's serial number and the file's index on it. A
    // file keeps them while it is written in place; a file put in its place
    // under the same name gets others.
    std::uint64_t Device() const noexcept { return device_; }
    std::uint64_t Number() const noexcept { return file_; }

private:
    FileIdentity(std::uint64_t device, std::uint64_t file) : device_(device), file_(file) {}

    std::uint64_t device_ = 0;
    std::uint64_t file_ = 0;
};

} // namespace knihy::platform
