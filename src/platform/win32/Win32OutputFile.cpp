// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"
#include "HeldFiles.h"
#include "OutputFile.h"
#include "Win32Error.h"
#include "Win32Text.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <windows.h>

namespace knihy::platform {
namespace {

HANDLE Handle(std::intptr_t handle) noexcept
{
    return reinterpret_cast<HANDLE>(handle);
}

// Whether `path` names a device or a pipe ("NUL", "CON", "\\.\pipe\x"),
// which is written as it is.
bool NamesADevice(const std::wstring& path) noexcept
{
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// A path as its folder (with its separator, or empty) and its name. A link
// at the name is never followed on Windows: MoveFileExW replaces the link
// itself, whichever Links an output is opened with.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Six letters or digits no other temporary name beside the target is likely
// to have: the process's number, the time and a counter, mixed.
std::string RandomPart()
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t counter = 0;
    std::uint64_t seed = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                         ::GetTickCount() ^ (++counter * 0x9E3779B97F4A7C15ULL);
    std::string part;
    for (std::size_t i = 0; i < OutputFile::PartialRandomLength; ++i) {
        part += Alphabet[seed % 62];
        seed = seed / 62 + counter * 0x2545F4914F6CDD1DULL;
    }
    return part;
}

std::uint64_t Ticks(const FILETIME& time) noexcept
{
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The file an output to `target` would replace.
std::optional<FileIdentity> Replaced(const std::string& target, OutputFile::Links links)
{
    return links == OutputFile::Links::Follow ? FileIdentity::OfPath(target)
                                              : FileIdentity::OfName(target);
}

} // namespace

std::size_t OutputFile::RemoveLeftovers(const std::string& path, Links)
{
    const auto [directory, name] = FolderAndName(path);
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(
        Win32Utf16(directory + name + std::string(PartialSuffix) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // FILETIME counts tenths of a microsecond.
    const std::uint64_t age = static_cast<std::uint64_t>(LeftoverAge) * 10'000'000ULL;
    std::size_t removed = 0;
    do {
        const std::string leftover = Win32Utf8(found.cFileName);
        const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        // A writer holds its file open without sharing it, so that it
        // cannot be deleted until the writer closes it or is killed.
        if (IsPartialName(leftover, name) && (found.dwFileAttributes & notPlain) == 0 &&
            Ticks(now) >= Ticks(found.ftLastWriteTime) + age &&
            ::DeleteFileW(Win32Utf16(directory + leftover).c_str()) != 0)
            ++removed;
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
    return removed;
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard() noexcept
{
    if (ownsDescriptor_ && fd_ != -1)
        ::CloseHandle(Handle(fd_));
    fd_ = -1;
    ownsDescriptor_ = false;
    if (!temporary_.empty())
        ::DeleteFileW(Win32Utf16(temporary_).c_str());
    temporary_.clear();
}

std::error_code OutputFile::OpenStandardOutput() noexcept
{
    Discard();
    error_.clear();
    if (HeldFiles::Hold(FileIdentity::OfStandardOutput()))
        return error_ = HeldFileError();
    // Written with WriteFile, standard output gets the bytes as they are:
    // no text mode of the C library turns a line's LF into CR LF.
    fd_ = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
    if (Handle(fd_) == nullptr || Handle(fd_) == INVALID_HANDLE_VALUE) {
        fd_ = -1;
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
    }
    return error_;
}

std::error_code OutputFile::Open(const std::string& path, Links links)
{
    Discard();
    error_.clear();
    target_ = path;
    links_ = links;
    if (HeldFiles::Hold(Replaced(path, links)))
        return error_ = HeldFileError();
    const std::wstring wide = Win32Utf16(path);

    if (links == Links::Follow && NamesADevice(wide)) {
        const HANDLE handle =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return error_ = Win32LastError();
        fd_ = reinterpret_cast<std::intptr_t>(handle);
        ownsDescriptor_ = true;
        return {};
    }

    const auto [directory, name] = FolderAndName(target_);
    // A name no one else takes, tried again while taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = directory + name + std::string(PartialSuffix) + RandomPart();
        const HANDLE handle = ::CreateFileW(Win32Utf16(temporary).c_str(), GENERIC_WRITE, 0,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return error_ = Win32Error(error);
        }
        fd_ = reinterpret_cast<std::intptr_t>(handle);
        ownsDescriptor_ = true;
        temporary_ = temporary;
        return {};
    }
    return error_ = std::make_error_code(std::errc::file_exists);
}

std::error_code OutputFile::Write(std::string_view bytes) noexcept
{
    if (error_)
        return error_;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        DWORD moved = 0;
        if (::WriteFile(Handle(fd_), bytes.data() + done, chunk, &moved, nullptr) == 0)
            return error_ = Win32LastError();
        if (moved == 0)
            return error_ = std::make_error_code(std::errc::io_error);
        done += moved;
    }
    return {};
}

std::error_code OutputFile::Commit()
{
    if (error_) {
        Discard();
        return error_;
    }
    if (!temporary_.empty() && ::FlushFileBuffers(Handle(fd_)) == 0) {
        error_ = Win32LastError();
        Discard();
        return error_;
    }
    if (ownsDescriptor_ && ::CloseHandle(Handle(fd_)) == 0) {
        fd_ = -1;
        ownsDescriptor_ = false;
        error_ = Win32LastError();
        Discard();
        return error_;
    }
    fd_ = -1;
    ownsDescriptor_ = false;
    if (!temporary_.empty()) {
        // The name may have been given another file since Open.
        if (HeldFiles::Hold(Replaced(target_, links_))) {
            error_ = HeldFileError();
            Discard();
            return error_;
        }
        // One step that either leaves the old file or puts the whole new one
        // in its place, written through to the disk before it returns.
        if (::MoveFileExW(Win32Utf16(temporary_).c_str(), Win32Utf16(target_).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
            error_ = Win32LastError();
            Discard();
            return error_;
        }
        temporary_.clear();
    }
    return {};
}

} // namespace knihy::platform
