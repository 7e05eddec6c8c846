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
class OutputFile final
{
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void OpenStandardOutput() noexcept;
    std::error_code Open(const std::string& path);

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
    std::string temporary_;
    std::error_code error_;
};

} // namespace knihy::platform
