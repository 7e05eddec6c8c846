// SPDX-License-Identifier: GPL-3.0-or-later
#include "Win32Text.h"

#include <climits>
#include <windows.h>

namespace knihy::platform {

// Converts text between UTF-8 and UTF-16, asking Windows for the length first and then filling a
// string of that size. Empty input, input longer than an int can count and a failed conversion all
// give an empty string.
std::wstring Win32Utf16(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(utf8.size());
    // The length is passed explicitly, so no terminator is counted: the two bytes C3 A9 give one
    // unit.
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    return wide;
}

std::string Win32Utf8(std::wstring_view utf16)
{
    if (utf16.empty() || utf16.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(utf16.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, narrow.data(), bytes, nullptr,
                              nullptr);
    return narrow;
}

} // namespace knihy::platform
