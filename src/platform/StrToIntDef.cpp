// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrToIntDef.h"

#include <limits>

namespace knihy::platform {
namespace {

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Spaces are skipped only in front; any other character that is not a digit, even a trailing
// space, gives the fallback. "$1F" gives 31 and "-12" gives -12.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return fallback;

    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();

    bool hex = false;
    bool negative = false;
    // A prefix excludes a sign: "-$10" falls back, as '$' is no decimal digit.
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < text.size() &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return fallback; // a sign or a prefix with no digits

    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return fallback;
        value = value * (hex ? 16 : 10) + digit;
        // One past Max is let through because -2147483648 is built as 2147483648 and negated
        // afterwards.
        if (value > Max + 1) // keeps the accumulator far from overflow
            return fallback;
    }
    if (negative)
        value = -value;
    // Catches 2147483648 without a minus, so "$80000000" falls back and does not wrap to a
    // negative number.
    if (value > Max || value < Min)
        return fallback;
    return static_cast<std::int32_t>(value);
}

} // namespace knihy::platform
