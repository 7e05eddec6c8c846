// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace knihy::platform {

// The program keeps paths and texts as UTF-8; Windows takes them as UTF-16.
// A byte sequence that is not UTF-8 converts to U+FFFD, so it names no file.
std::wstring Win32Utf16(std::string_view utf8);
std::string Win32Utf8(std::wstring_view utf16);

} // namespace knihy::platform
