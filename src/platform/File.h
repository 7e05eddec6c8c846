// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileIdentity.h"
#include "WriteRefusal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace knihy::platform {

// One open file of our own: the small set of services the catalogue needs.
// Every operation returns its outcome as a value. Paths are UTF-8. The
// implementation is chosen when the program is built: File.cpp on a
// POSIX descriptor, Win32File.cpp on a Windows file handle.
class File final
{
public:
    enum class Origin
    {
        Begin,
        Current,
        End
    };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Every open file is counted among the HeldFiles until it is closed, so
    // that no OutputFile replaces it.
    //
    // Opens `path` for reading and writing, creating it empty when missing,
    // and takes an exclusive lock on it without waiting. While the lock is
    // held a second opener through this class fails with
    // errc::resource_unavailable_try_again, while other programs can still
    // read the file; a file that may not be written fails with an error
    // RefusalOf tells apart.
    // On POSIX the lock is advisory, and from then on the process ignores
    // SIGXFSZ, so that a write past its file-size limit fails (EFBIG) like any
    // other instead of ending it. On Windows the file is shared for reading
    // only: no other program can write, rename or delete it while it is open.
    std::error_code OpenOrCreateLocked(const std::string& path);
    // Opens an existing `path` for reading only, taking no lock: works while
    // another opener holds the lock, and never creates the file.
    std::error_code OpenReadOnly(const std::string& path);
    // Why OpenOrCreateLocked failed with `error`, when the reason is that the
    // file or its medium takes no writes (EACCES, EPERM, EROFS; on Windows
    // ERROR_ACCESS_DENIED and ERROR_WRITE_PROTECT): such a file may still be
    // read. A lock held by another opener, a missing file and every other
    // failure are WriteRefusal::None.
    static WriteRefusal RefusalOf(std::error_code error) noexcept
    {
        if (error == std::errc::read_only_file_system)
            return WriteRefusal::ReadOnlyMedium;
        if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
            return WriteRefusal::ReadOnlyFile;
        return WriteRefusal::None;
    }
    void Close() noexcept;
    bool IsOpen() const noexcept { return handle_ != Closed; }
    // The system's own handle of the open file, for a FileMapping: the
    // descriptor on POSIX, the HANDLE on Windows; -1 when closed.
    std::intptr_t Descriptor() const noexcept { return handle_; }

    // The file's size in bytes, or -1 when it cannot be taken.
    std::int64_t Size() const noexcept;

    // True when `path` still names this open file (the same device and
    // inode) and the file is still linked: false once another program has
    // deleted it, renamed it away or put another file in its place.
    bool IsNamedBy(const std::string& path) const noexcept;

    // The offset of the first byte at or after `from` that may hold data,
    // skipping the holes of a sparse file: `from` itself where the file
    // system cannot tell (always on Windows), the file's size when only holes
    // follow. May move the file position, which the positioned reads and
    // writes do not use.
    std::int64_t NextData(std::uint64_t from) const noexcept;

    // Moves the file position and returns the new one, or -1 on failure.
    std::int64_t Seek(std::int64_t distance, Origin origin) noexcept;

    // Read and write at the file position, which they advance. They return the
    // number of bytes moved, fewer than asked only at the end of the file or on
    // an error after some bytes; -1 on an error before any byte.
    std::int64_t Read(void* buffer, std::size_t count) noexcept;
    std::int64_t Write(const void* buffer, std::size_t count) noexcept;

    // The same at an absolute offset, leaving the file position alone.
    std::int64_t ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const noexcept;
    std::int64_t WriteAt(const void* buffer, std::size_t count, std::uint64_t offset) noexcept;

    std::error_code Truncate(std::uint64_t size) noexcept;

    // Waits until the file's data has reached the disk (fdatasync,
    // FlushFileBuffers).
    std::error_code DataSync() noexcept;

    // Waits until the directory holding `path` has its entries on the disk,
    // so that a newly created file is still found after a power loss. File
    // systems that cannot sync a directory (EINVAL) count as success, and so
    // does Windows, whose file systems journal the entry with the file's own
    // flush.
    static std::error_code SyncDirectoryOf(const std::string& path) noexcept;

private:
    // Counts the file just opened among the HeldFiles; closes it when that
    // fails.
    std::error_code Hold() noexcept;
    void Release() noexcept;

    // -1 is both the closed descriptor and INVALID_HANDLE_VALUE.
    static constexpr std::intptr_t Closed = -1;

    std::intptr_t handle_ = Closed;
    std::optional<FileIdentity> held_;
};

} // namespace knihy::platform
