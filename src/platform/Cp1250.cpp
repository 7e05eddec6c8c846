// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1250.h"

#include <unicode/uchar.h>

#include <array>

namespace knihy::platform {
namespace {

// The upper half of the code page, 0x80 to 0xFF. The lower half is ASCII.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 256> lower{};
};

const Tables& GetTables()
{
    static const Tables tables = [] {
        Tables t;
        for (unsigned b = 0; b < 256; ++b)
            t.toUnicode[b] = b < 0x80 ? static_cast<char16_t>(b) : UpperHalf[b - 0x80];
        for (unsigned b = 0; b < 256; ++b) {
            t.lower[b] = static_cast<unsigned char>(b);
            const UChar32 lowered = u_tolower(t.toUnicode[b]);
            unsigned char out = 0;
            if (lowered <= 0xFFFF && Cp1250::FromUnicode(static_cast<char16_t>(lowered), out))
                t.lower[b] = out;
        }
        return t;
    }();
    return tables;
}

} // namespace

char16_t Cp1250::ToUnicode(unsigned char byte) noexcept
{
    return byte < 0x80 ? static_cast<char16_t>(byte) : UpperHalf[byte - 0x80];
}

bool Cp1250::FromUnicode(char16_t unit, unsigned char& byte) noexcept
{
    if (unit < 0x80) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    // 128 entries: a linear scan is as fast as a map, and the widgets call
    // this only for what the user types.
    for (std::size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] == unit) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::u16string Cp1250::Decode(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = ToUnicode(static_cast<unsigned char>(bytes[i]));
    return text;
}

bool Cp1250::Encode(std::u16string_view text, std::string& out)
{
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = 0;
        if (!FromUnicode(text[i], byte))
            return false;
        out[i] = static_cast<char>(byte);
    }
    return true;
}

unsigned char Cp1250::ToLower(unsigned char byte) noexcept
{
    return GetTables().lower[byte];
}

void Cp1250::ToLower(char* text, std::size_t length) noexcept
{
    const auto& lower = GetTables().lower;
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(lower[static_cast<unsigned char>(text[i])]);
}

} // namespace knihy::platform
