// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace knihy::platform {

// Where an export goes: standard output, or a named file that is replaced
// only when the whole export has been written. A regular file (or a name
// not yet taken) is written under a temporary name in the same directory,
// made durable and renamed over the target at Commit; until then, and when
// anything fails, the target keeps its old contents. A device or a pipe is
// written directly. Standard output is written as bytes, with no line ends
// changed (on Windows as well).
//
// The temporary name is the target's name, PartialSuffix and six letters or
// digits ("Knihy-2026-12-17.dtb.partial-a1B2c3"), visible in any listing.
// While it is being written the file is held so that RemoveLeftovers leaves
// it alone: locked on POSIX, open without sharing on Windows.
//
// No output replaces a file the program holds open (HeldFiles: the
// catalogue, the loans file), whatever name or link leads to it: Open and
// OpenStandardOutput refuse it with HeldFileError(), and nothing is written.
class OutputFile final
{
public:
    // What a symbolic link at the target's name stands for. Follow: the file
    // it points at is replaced and the link kept, as a user expects of a
    // link of their own. Replace: the link itself is replaced by the new
    // file and nothing it points at is touched, for a folder of the program's
    // own (a cache) that anyone with access to it may have put a link in.
    enum class Links
    {
        Follow,
        Replace
    };

    static constexpr std::string_view PartialSuffix = ".partial-";
    static constexpr std::size_t PartialRandomLength = 6;
    // A leftover modified less than this many seconds ago is left alone,
    // whatever its lock says: it may be one another writer has only just made.
    static constexpr std::int64_t LeftoverAge = 60;

    // Whether `file` (a name, no folder) is a temporary name of an output
    // to `target` (a name, no folder).
    static constexpr bool IsPartialName(std::string_view file, std::string_view target) noexcept
    {
        if (file.size() != target.size() + PartialSuffix.size() + PartialRandomLength ||
            file.substr(0, target.size()) != target ||
            file.substr(target.size(), PartialSuffix.size()) != PartialSuffix)
            return false;
        for (const char c : file.substr(target.size() + PartialSuffix.size())) {
            const bool alphanumeric =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!alphanumeric)
                return false;
        }
        return true;
    }

    // Deletes what outputs to `path` cut short (killed, powered off) left
    // beside it: regular files with its temporary names, not modified for
    // LeftoverAge and not held by an output writing them now. Nothing else
    // is touched, the target least of all. Returns how many were deleted;
    // a file that cannot be deleted is left as it is.
    // With Links::Replace a link at `path` is not followed: only the folder
    // `path` names is looked in.
    static std::size_t RemoveLeftovers(const std::string& path, Links links = Links::Follow);

    // The error of an output to a file the program holds open. It compares
    // equal to std::errc::file_exists, and is told apart by comparing with
    // this value.
    static std::error_code HeldFileError() noexcept;

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses (HeldFileError) standard output that is a file the program
    // holds open.
    std::error_code OpenStandardOutput() noexcept;
    std::error_code Open(const std::string& path, Links links = Links::Follow);

    // Writes all of `bytes`; after the first failure nothing more is written
    // and every later call reports it again.
    std::error_code Write(std::string_view bytes) noexcept;

    // Finishes the output: for a named file, puts the new contents in place.
    std::error_code Commit();

private:
    void Discard() noexcept;

    // A descriptor on POSIX, a HANDLE on Windows; -1 when none.
    std::intptr_t fd_ = -1;
    bool ownsDescriptor_ = false;
    std::string target_;
    Links links_ = Links::Follow;
    std::string temporary_;
    std::error_code error_;
};

} // namespace knihy::platform
