// SPDX-License-Identifier: GPL-3.0-or-later
// The count a generator's command line gives: decimal digits only, the whole
// argument, within 64 bits.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace knihy::bench {

inline bool ParseCount(const char* text, std::uint64_t& out)
{
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, out);
    return error == std::errc() && last == end && last != text;
}

} // namespace knihy::bench
