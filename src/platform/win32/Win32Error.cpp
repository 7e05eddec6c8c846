// SPDX-License-Identifier: GPL-3.0-or-later
#include "Win32Error.h"

#include <cerrno>
#include <windows.h>

namespace knihy::platform {

// Turns Windows error codes into the portable conditions that POSIX calls report, so that callers
// can test for one set on both systems, and sets errno to match. A code with no counterpart here
// keeps its number in system_category, with errno set to EIO.
std::error_code Win32Error(unsigned long code) noexcept
{
    std::errc portable{};
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        portable = std::errc::no_such_file_or_directory;
        break;
    case ERROR_ACCESS_DENIED:
        portable = std::errc::permission_denied;
        break;
    case ERROR_WRITE_PROTECT:
        portable = std::errc::read_only_file_system;
        break;
    // The same condition OpenOrCreateLocked gives on POSIX for a lock held elsewhere.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        portable = std::errc::resource_unavailable_try_again;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        portable = std::errc::no_space_on_device;
        break;
    case ERROR_FILE_TOO_LARGE:
        portable = std::errc::file_too_large;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        portable = std::errc::file_exists;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        portable = std::errc::not_enough_memory;
        break;
    case ERROR_INVALID_PARAMETER:
        portable = std::errc::invalid_argument;
        break;
    default:
        errno = EIO;
        return {static_cast<int>(code), std::system_category()};
    }
    // The errc enumerators have the values of the errno constants, so the cast needs no table.
    errno = static_cast<int>(portable);
    return std::make_error_code(portable);
}

// To be called straight after the failed call, since a later Windows call may replace the code.
std::error_code Win32LastError() noexcept
{
    return Win32Error(::GetLastError());
}

} // namespace knihy::platform
