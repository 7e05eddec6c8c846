// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace knihy::platform {

// A read-only view of an open file's bytes in memory. Only bytes below the
// file's current size may be read.
//
// On POSIX the view reserves more address space than the file holds, so a
// file that grows through writes on the same descriptor stays readable
// through it; Cover() widens the view when the file outgrows the reservation.
// A Windows view cannot reach past the file's end: there Cover() maps what
// the file holds at the call, and bytes written later become readable with
// the next Cover() that asks for them. Callers therefore cover a file again
// after it has grown (on POSIX that call costs nothing).
//
// The view is guarded (MappingFaultGuard): when its bytes vanish under a read
// (another program cuts the file short on POSIX; a network drive or a USB
// stick goes away on Windows), the read gives zeros instead of ending the
// process, and Faulted() tells that it happened.
class FileMapping final
{
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Makes bytes 0 to `size` - 1 of the file behind `descriptor`
    // (File::Descriptor()) readable, as far as the file holds them (see
    // above). Returns false when the view cannot be made; the old view then
    // stays.
    bool Cover(std::intptr_t descriptor, std::uint64_t size) noexcept;
    // Drops the view and forgets that it faulted.
    void Release() noexcept;

    const unsigned char* Data() const noexcept { return data_; }
    std::uint64_t Reserved() const noexcept { return reserved_; }

    // True once a read found part of the file gone since the view was first
    // made; such reads gave zeros. Stays true until Release().
    bool Faulted() const noexcept { return faulted_.load(std::memory_order_acquire); }

private:
    void Unmap() noexcept;

    const unsigned char* data_ = nullptr;
    std::uint64_t reserved_ = 0;
    std::atomic<bool> faulted_{false};
};

} // namespace knihy::platform
