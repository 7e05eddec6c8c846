// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>

namespace knihy::platform {

// Keeps a read-only file mapping from ending the process when its bytes
// cannot be read any more. On POSIX, reading a page of a shared mapping that
// lies past the file's end (another program cut it short) raises SIGBUS; for
// an address inside a registered range the process-wide handler maps zero
// pages over the rest of that range, sets the range's flag and lets the read
// go on, so that it reads zeros. On Windows the file cannot be cut short
// while we hold it, but a page that cannot be brought in (the file lies on a
// network drive or a USB stick that went away) raises EXCEPTION_IN_PAGE_ERROR;
// a vectored handler puts zero pages in place of the whole range in the same
// way. A fault anywhere else goes on to the handler that was there before (or
// to the default action, which ends the process as it would have without us).
//
// The handler is installed once, when the first range is registered, and is
// safe when several threads fault at once.
class MappingFaultGuard final
{
public:
    MappingFaultGuard() = delete;

    // Registers the range [begin, begin + length), which must be page
    // aligned; `faulted` is set when a read in it has been turned into zeros.
    // False when every slot is taken: the range is then not guarded.
    static bool Register(const void* begin, std::size_t length,
                         std::atomic<bool>* faulted) noexcept;
    // Forgets the range registered at `begin`; call before unmapping it.
    // True when a fault put zero pages in its place: on Windows these are
    // then memory of the process (VirtualFree), no longer a view of a file.
    static bool Unregister(const void* begin) noexcept;
};

} // namespace knihy::platform
