// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace knihy::exchange {

// Windows-1250 bytes as UTF-8, through a table of the UTF-8 form of every
// byte. The five bytes the code page leaves unassigned become the C1 controls
// of the same number, as everywhere else in the program.
class Cp1250Utf8 final
{
public:
    Cp1250Utf8() = delete;

    // One byte's UTF-8 form: its bytes, and how many of them there are (1 to 3).
    struct Encoded
    {
        std::array<char, 3> bytes;
        unsigned char length;
    };

    static const std::array<Encoded, 256>& Table() noexcept;

    // Writes the UTF-8 form of `byte` at `out` and returns the end of it. Three
    // bytes are always stored, so `out` needs room for three.
    static char* Put(const std::array<Encoded, 256>& table, char* out, unsigned char byte) noexcept
    {
        const Encoded& encoded = table[byte];
        std::memcpy(out, encoded.bytes.data(), 3);
        return out + encoded.length;
    }

    static std::string Convert(std::string_view bytes);
};

} // namespace knihy::exchange
