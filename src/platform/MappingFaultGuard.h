// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>

namespace knihy::platform {

// Keeps a read-only file mapping from ending the process when its file is
// cut short by another program. Reading a page of a shared mapping that lies
// past the file's end raises SIGBUS; for an address inside a registered range
// the process-wide handler maps zero pages over the rest of that range, sets
// the range's flag and lets the read go on, so that it reads zeros. A fault
// anywhere else goes on to the handler that was there before (or to the
// default action, which ends the process as it would have without us).
//
// The handler is installed once, when the first range is registered, and is
// safe when several threads fault at once: each maps the same zero pages.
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
    static void Unregister(const void* begin) noexcept;
};

} // namespace knihy::platform
