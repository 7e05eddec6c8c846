// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"
#include "Win32Text.h"

#include <windows.h>

namespace knihy::platform {
namespace {

std::optional<BY_HANDLE_FILE_INFORMATION> Identify(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &info) == 0)
        return std::nullopt;
    return info;
}

} // namespace

std::optional<FileIdentity> FileIdentity::OfPath(const std::string& path)
{
    // Asking for no access at all is never refused for sharing.
    const HANDLE handle = ::CreateFileW(
        Win32Utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto info = Identify(handle);
    ::CloseHandle(handle);
    if (!info)
        return std::nullopt;
    return FileIdentity(info->dwVolumeSerialNumber,
                        std::uint64_t{info->nFileIndexHigh} << 32 | info->nFileIndexLow);
}

std::optional<FileIdentity> FileIdentity::OfStandardOutput()
{
    const auto info = Identify(::GetStdHandle(STD_OUTPUT_HANDLE));
    if (!info)
        return std::nullopt;
    return FileIdentity(info->dwVolumeSerialNumber,
                        std::uint64_t{info->nFileIndexHigh} << 32 | info->nFileIndexLow);
}

} // namespace knihy::platform
