// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"
#include "Win32Text.h"

#include <windows.h>

namespace knihy::platform {
namespace {

// Tells whether two paths or handles lead to the same file, by reducing each to its volume serial
// number and 64-bit file number. Paths are opened just long enough to be asked, while handles
// passed in stay open and remain the caller's; both go through this check, which turns away
// missing handles and anything not on a disk, such as a pipe or console. A file that cannot be
// identified gives nullopt rather than an error.
std::optional<BY_HANDLE_FILE_INFORMATION> Identify(HANDLE handle) noexcept
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &info) == 0)
        return std::nullopt;
    return info;
}

// `flags` beside FILE_FLAG_BACKUP_SEMANTICS, which lets a folder be asked too.
std::optional<BY_HANDLE_FILE_INFORMATION> IdentifyPath(const std::string& path, DWORD flags)
{
    // Asking for no access at all is never refused for sharing.
    const HANDLE handle = ::CreateFileW(
        Win32Utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The numbers are copied out before the handle is closed, so the result does not depend on it.
    const auto info = Identify(handle);
    ::CloseHandle(handle);
    return info;
}

} // namespace

std::optional<FileIdentity> FileIdentity::OfPath(const std::string& path)
{
    const auto info = IdentifyPath(path, 0);
    if (!info)
        return std::nullopt;
    // The high half is widened before the shift, which would otherwise overflow 32 bits: high 1
    // and low 2 give 0x100000002.
    return FileIdentity(info->dwVolumeSerialNumber,
                        std::uint64_t{info->nFileIndexHigh} << 32 | info->nFileIndexLow);
}

std::optional<FileIdentity> FileIdentity::OfName(const std::string& path)
{
    // A symbolic link or a junction is opened itself, not what it points at.
    const auto info = IdentifyPath(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!info)
        return std::nullopt;
    return FileIdentity(info->dwVolumeSerialNumber,
                        std::uint64_t{info->nFileIndexHigh} << 32 | info->nFileIndexLow);
}

std::optional<FileIdentity> FileIdentity::OfOpenFile(std::intptr_t handle) noexcept
{
    const auto info = Identify(reinterpret_cast<HANDLE>(handle));
    if (!info)
        return std::nullopt;
    return FileIdentity(info->dwVolumeSerialNumber,
                        std::uint64_t{info->nFileIndexHigh} << 32 | info->nFileIndexLow);
}

std::optional<FileIdentity> FileIdentity::OfStandardOutput()
{
    // With no standard output the handle is null or invalid, and the result is nullopt.
    return OfOpenFile(reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE)));
}

} // namespace knihy::platform
