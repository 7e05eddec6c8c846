// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace knihy::exchange {

// A file an import reads, byte by byte through a buffer of fixed size, so
// that memory does not grow with the file. Open tells its encoding: UTF-8
// when it starts with the byte-order mark (which is then skipped).
// Otherwise the whole file is read once and its bytes above ASCII counted:
// the valid UTF-8 sequences, and the stray bytes that are in none. A file
// with at least as many valid sequences as stray bytes is UTF-8 (a file of
// ASCII alone too), its stray bytes left for the import to refuse row by
// row; one with fewer, a file of Windows-1250 letters in particular, is
// Windows-1250. So a UTF-8 file with a stray byte is never read whole as
// Windows-1250 and stored garbled, and a row pasted in UTF-8 into a
// Windows-1250 file is left out (Utf8Row) rather than read as "JĂˇn".
// Valid UTF-8 is meant strictly (Utf8Text): an overlong form, a surrogate,
// a code point past U+10FFFF or a cut sequence is stray bytes.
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
    // How many bytes of a UTF-8 file are in no valid sequence; 0 for
    // Windows-1250.
    std::uint64_t StrayBytes() const noexcept { return stray_; }

    // Whether the first `count` texts of a row of a Windows-1250 file are
    // UTF-8 all the same: every byte above ASCII is in a valid UTF-8
    // sequence, and at least one sequence is a character Windows-1250 has
    // (a Slovak letter, a dash, a quotation mark) or the byte order mark.
    // Windows-1250 text whose bytes happen to form valid UTF-8 ("Píšťala",
    // "VÝŠKA") makes characters far from the code page and is not taken for
    // UTF-8.
    static bool Utf8Row(const std::vector<std::string>& texts, std::size_t count);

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
    std::uint64_t stray_ = 0;
    std::error_code error_;
};

} // namespace knihy::exchange
