// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace knihy::exporting {

// A file an import reads, byte by byte through a buffer of fixed size, so
// that memory does not grow with the file. Open tells its encoding: UTF-8
// when it starts with the byte-order mark (which is then skipped) or when
// all of it is valid UTF-8, Windows-1250 otherwise.
class InputText final
{
public:
    enum class Encoding
    {
        Utf8,
        Cp1250
    };

    InputText() = default;
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    std::error_code Open(const std::string& path);
    Encoding GetEncoding() const noexcept { return encoding_; }

    // The next byte, or -1 at the end of the file or after a read error
    // (which Error then gives).
    int Get()
    {
        if (position_ == filled_ && !Fill())
            return -1;
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    const std::error_code& Error() const noexcept { return error_; }

    // How many bytes of the file have been read, and its size.
    std::uint64_t Offset() const noexcept { return offset_ - filled_ + position_; }
    std::uint64_t Size() const noexcept { return size_; }

private:
    bool Fill();
    // Reads the file from `offset` again.
    void Restart(std::uint64_t offset);

    platform::File file_;
    std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 18);
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    Encoding encoding_ = Encoding::Utf8;
    std::error_code error_;
};

} // namespace knihy::exporting
