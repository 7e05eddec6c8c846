// SPDX-License-Identifier: GPL-3.0-or-later
#include "File.h"
#include "Win32Error.h"
#include "Win32Text.h"

#include <algorithm>
#include <utility>
#include <windows.h>

namespace knihy::platform {
namespace {

// ReadFile and WriteFile move at most this many bytes a call.
constexpr std::size_t MaxChunk = std::size_t{1} << 30;

// File stores its handle as an integer; this and Value below convert between that form and the
// HANDLE the system calls take.
HANDLE Handle(std::intptr_t handle) noexcept
{
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t Value(HANDLE handle) noexcept
{
    return reinterpret_cast<std::intptr_t>(handle);
}

// Splits a 64-bit offset into the two 32-bit halves that OVERLAPPED holds: 0x180000005 becomes
// OffsetHigh 1 and Offset 0x80000005. The other fields stay zero, so no event is attached.
OVERLAPPED At(std::uint64_t offset) noexcept
{
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

// The file position, which ReadFile and WriteFile at an offset move on a
// handle opened for synchronous use; the positioned calls put it back.
class KeptPosition
{
public:
    // Moving by zero bytes from the current position changes nothing but reports where the handle
    // stands. If that fails, as on a handle that cannot seek, kept_ stays false and the destructor
    // leaves the position alone.
    explicit KeptPosition(HANDLE handle) noexcept : handle_(handle)
    {
        LARGE_INTEGER none = {};
        kept_ = ::SetFilePointerEx(handle_, none, &position_, FILE_CURRENT) != 0;
    }
    ~KeptPosition()
    {
        if (kept_) {
            // Restoring the position is a system call of its own and may overwrite the thread's
            // last error, so the error of the read or write is saved around it.
            const DWORD error = ::GetLastError();
            ::SetFilePointerEx(handle_, position_, nullptr, FILE_BEGIN);
            ::SetLastError(error);
        }
    }
    // A copy would put the position back a second time, perhaps after other calls had moved it.
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

private:
    HANDLE handle_;
    LARGE_INTEGER position_ = {};
    bool kept_ = false;
};

// The identity of a file: its volume and its number on it.
bool Identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) noexcept
{
    return ::GetFileInformationByHandle(handle, &info) != 0;
}

} // namespace

File::~File()
{
    Close();
}

// The source is left Closed and without held_, so its destructor does not close the handle that
// now belongs to this object.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, Closed)), held_(std::exchange(other.held_, std::nullopt))
{}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        // The file this object had open is closed before its handle is overwritten, or that handle
        // would leak. The self-check above keeps an object assigned to itself from closing its own
        // file.
        Close();
        handle_ = std::exchange(other.handle_, Closed);
        held_ = std::exchange(other.held_, std::nullopt);
    }
    return *this;
}

// Creates the file if it is missing and keeps the contents of an existing one, as OPEN_ALWAYS does
// not truncate. A file already open here is closed first, even if the new open then fails.
std::error_code File::OpenOrCreateLocked(const std::string& path)
{
    Close();
    // Shared for reading only: a second opener for writing (another copy of
    // the program) meets a sharing violation, and no one can rename or delete
    // the file while it is open, while backups can still read it.
    const HANDLE handle =
        ::CreateFileW(Win32Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Win32LastError();
    // The handle is stored before Hold, which is passed nothing and whose result becomes the
    // result of the open.
    handle_ = Value(handle);
    return Hold();
}

// Unlike OpenOrCreateLocked this never creates the file: a missing one is an error.
std::error_code File::OpenReadOnly(const std::string& path)
{
    Close();
    // The program holding the file writes to it, so a reader must let it.
    const HANDLE handle = ::CreateFileW(Win32Utf16(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Win32LastError();
    handle_ = Value(handle);
    return Hold();
}

// Called by the destructor, by move assignment and at the start of both opens, so it must also
// work with nothing open. Release comes first, while the handle is still valid, and resetting
// handle_ keeps a second call from closing it twice.
void File::Close() noexcept
{
    Release();
    if (handle_ != Closed) {
        ::CloseHandle(Handle(handle_));
        handle_ = Closed;
    }
}

// The size in bytes, or -1 when no file is open or the system cannot tell; an empty file gives 0.
std::int64_t File::Size() const noexcept
{
    LARGE_INTEGER size = {};
    if (handle_ == Closed || ::GetFileSizeEx(Handle(handle_), &size) == 0)
        return -1;
    return size.QuadPart;
}

// Opens the path afresh and compares volume and file number with those of the open handle, so two
// spellings of one file match, while a new file put under the old name does not. A failure at any
// step counts as no match.
bool File::IsNamedBy(const std::string& path) const noexcept
{
    if (handle_ == Closed)
        return false;
    FILE_STANDARD_INFO standard = {};
    // A file marked for deletion is about to lose its name, so it is reported as not named even if
    // the path still leads to it.
    if (::GetFileInformationByHandleEx(Handle(handle_), FileStandardInfo, &standard,
                                       sizeof standard) == 0 ||
        standard.DeletePending)
        return false;
    // Asking for no access at all is never refused for sharing.
    const HANDLE named = ::CreateFileW(Win32Utf16(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION open = {};
    BY_HANDLE_FILE_INFORMATION other = {};
    // Both handles are still open while the numbers are compared, so neither file can vanish and
    // have its number given to another in between.
    const bool same = Identify(Handle(handle_), open) && Identify(named, other) &&
                      open.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
                      open.nFileIndexHigh == other.nFileIndexHigh &&
                      open.nFileIndexLow == other.nFileIndexLow;
    ::CloseHandle(named);
    return same;
}

// Holes are not looked for: the offset asked for is returned as the start of data, so a caller
// goes through a sparse region as ordinary bytes.
std::int64_t File::NextData(std::uint64_t from) const noexcept
{
    return static_cast<std::int64_t>(from);
}

// Moves the position that Read and Write use and returns the new one from the start of the file,
// or -1. A distance of 0 from Origin::Current just asks for the position.
std::int64_t File::Seek(std::int64_t distance, Origin origin) noexcept
{
    const DWORD method = origin == Origin::Begin     ? FILE_BEGIN
                         : origin == Origin::Current ? FILE_CURRENT
                                                     : FILE_END;
    LARGE_INTEGER move = {};
    move.QuadPart = distance;
    LARGE_INTEGER position = {};
    if (handle_ == Closed || ::SetFilePointerEx(Handle(handle_), move, &position, method) == 0)
        return -1;
    return position.QuadPart;
}

// Reads from the current position until count bytes have arrived or the file ends, so a short
// result means the end or an error after some progress. A request for 2.5 GiB takes at least three
// calls, of 1 GiB, 1 GiB and 0.5 GiB.
std::int64_t File::Read(void* buffer, std::size_t count) noexcept
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        const auto chunk = static_cast<DWORD>(std::min(count - done, MaxChunk));
        if (::ReadFile(Handle(handle_), bytes + done, chunk, &moved, nullptr) == 0) {
            // Called for errno, which it sets from the last error; the returned code is not
            // needed. Bytes already read take precedence: a failure after 1 GiB returns
            // 1073741824, and -1 is kept for a failure before the first byte.
            Win32LastError();
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        // Success with no bytes is how a read without an offset reports the end of the file.
        if (moved == 0)
            break;
        done += moved;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::Write(const void* buffer, std::size_t count) noexcept
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        const auto chunk = static_cast<DWORD>(std::min(count - done, MaxChunk));
        // A write that moves nothing also ends the loop, since done would not grow and the loop
        // could run forever.
        if (::WriteFile(Handle(handle_), bytes + done, chunk, &moved, nullptr) == 0 || moved == 0) {
            Win32LastError();
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        done += moved;
    }
    return static_cast<std::int64_t>(done);
}

// Reads at an absolute offset and leaves the position of Seek, Read and Write as it was once it
// returns. Position and offset belong to one shared handle, so a Read on another thread meanwhile
// could still see it moved.
std::int64_t File::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const noexcept
{
    KeptPosition kept(Handle(handle_));
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        const auto chunk = static_cast<DWORD>(std::min(count - done, MaxChunk));
        // Built again for each chunk: with an explicit offset the system does not carry on from
        // the previous call, so the bytes already done must be added.
        OVERLAPPED where = At(offset + done);
        if (::ReadFile(Handle(handle_), bytes + done, chunk, &moved, &where) == 0) {
            // Reading at or past the end is not a failure, only the end.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            Win32LastError();
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        if (moved == 0)
            break;
        done += moved;
    }
    return static_cast<std::int64_t>(done);
}

// The counterpart of ReadAt, with the results of Write: the bytes written, or -1 if none were.
// Writing beyond the end makes the file longer.
std::int64_t File::WriteAt(const void* buffer, std::size_t count, std::uint64_t offset) noexcept
{
    KeptPosition kept(Handle(handle_));
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        const auto chunk = static_cast<DWORD>(std::min(count - done, MaxChunk));
        OVERLAPPED where = At(offset + done);
        if (::WriteFile(Handle(handle_), bytes + done, chunk, &moved, &where) == 0 || moved == 0) {
            Win32LastError();
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        done += moved;
    }
    return static_cast<std::int64_t>(done);
}

// Sets the length directly through the handle, without moving the file position as SetEndOfFile
// would require. A size above the present one extends the file.
std::error_code File::Truncate(std::uint64_t size) noexcept
{
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (handle_ == Closed ||
        ::SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &end, sizeof end) == 0)
        return Win32LastError();
    return {};
}

// FlushFileBuffers writes out the file's metadata along with its data, so this does more than a
// data-only sync.
std::error_code File::DataSync() noexcept
{
    if (handle_ == Closed || ::FlushFileBuffers(Handle(handle_)) == 0)
        return Win32LastError();
    return {};
}

std::error_code File::SyncDirectoryOf(const std::string& path) noexcept
{
    // NTFS and ReFS journal a new directory entry, and FlushFileBuffers on
    // the file writes its metadata; a directory handle cannot be flushed
    // without rights the program does not have.
    (void)path;
    return {};
}

} // namespace knihy::platform
