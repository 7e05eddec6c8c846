// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::platform {

// Hands the memory the process has freed but its allocator keeps back to the
// system (malloc_trim with glibc, _heapmin on Windows), so that a large
// passing need, such as the keys of a sort, does not stay in the resident
// memory of the program at rest. Costs a walk of the heap.
void ReturnFreedMemory() noexcept;

} // namespace knihy::platform
