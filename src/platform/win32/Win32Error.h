// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <system_error>

namespace knihy::platform {

// A Windows error code (GetLastError()) as the portable error the rest of the
// program compares with std::errc, and as errno, which callers that report a
// failure read as they do on POSIX. Codes without a portable meaning keep
// Windows' own, whose message() is the system's text.
std::error_code Win32Error(unsigned long code) noexcept;
// The same for GetLastError().
std::error_code Win32LastError() noexcept;

} // namespace knihy::platform
