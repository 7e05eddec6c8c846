// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8Text.h"

namespace knihy::exchange {

// Checks, decodes and encodes UTF-8 one character at a time, keeping no state between calls.
// SequenceLength judges the bytes at the front of a text, and IsValid steps through a whole text
// by its answers. Decode checks nothing itself, so it needs a positive length from SequenceLength
// first. Append goes the other way and adds one character to a string.
int Utf8Text::SequenceLength(std::string_view bytes) noexcept
{
    if (bytes.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so none of
    // them may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b0 == 0xED)
            high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Bytes already present are checked before the end is noticed: E2 82 gives -1, but ED A0
        // gives 0, as no third byte could make it valid.
        if (static_cast<std::size_t>(i) >= bytes.size())
            return -(length - i);
        const auto b = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool Utf8Text::IsValid(std::string_view bytes) noexcept
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int length = SequenceLength(bytes.substr(i));
        // A negative length, a sequence cut off by the end of the text, is invalid here too.
        if (length <= 0)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Joins the payload bits of the lead and continuation bytes: E2 82 AC gives 0x2000 | 0x80 | 0x2C,
// which is U+20AC. A length other than 1, 2 or 3 reads four bytes.
char32_t Utf8Text::Decode(const char* bytes, int length) noexcept
{
    const auto b = [&](int i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
    };
    switch (length) {
    case 1:
        return b(0);
    case 2:
        return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
        return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
        return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

// Picks the shortest form that holds the value: U+00E1 becomes C3 A1. The range of c is the
// caller's duty, surrogates included.
void Utf8Text::Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace knihy::exchange
