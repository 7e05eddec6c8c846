// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace knihy::platform {

// Texts of the catalogue are bytes in the Central European Windows code page
// (Windows-1250), in the data file and in memory alike. This class converts
// them to and from UTF-16 for the widgets and the collator, and lower-cases
// them for the case-insensitive search.
class Cp1250 final
{
public:
    Cp1250() = delete;

    // The UTF-16 code unit of one byte. The five bytes that the code page
    // leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 control
    // of the same number, so every byte survives a round trip.
    static char16_t ToUnicode(unsigned char byte) noexcept;

    // The byte of one UTF-16 code unit; false when the code page has no such
    // character.
    static bool FromUnicode(char16_t unit, unsigned char& byte) noexcept;

    static bool CanEncode(char16_t unit) noexcept
    {
        unsigned char ignored = 0;
        return FromUnicode(unit, ignored);
    }

    // Whole texts. Encode refuses (returns false, `out` unspecified) a text
    // with a character the code page cannot hold; nothing is replaced.
    static std::u16string Decode(std::string_view bytes);
    static bool Encode(std::u16string_view text, std::string& out);

    // Lower-cases `length` bytes in place, every letter of the code page
    // included (Á to á, Č to č, Ľ to ľ, Ŕ to ŕ ...). Other bytes are left alone.
    static void ToLower(char* text, std::size_t length) noexcept;
    static unsigned char ToLower(unsigned char byte) noexcept;
};

} // namespace knihy::platform
