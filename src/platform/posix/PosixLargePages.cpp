// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace knihy::platform {

void AdviseLargePages(void* data, std::size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    // Only the whole 2 MiB pages inside the range: advice is given for whole
    // pages, and the ends may share theirs with other allocations.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + Large - 1) & ~(Large - 1);
    const std::uintptr_t to = (start + size) & ~(Large - 1);
    if (data != nullptr && to > from)
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace knihy::platform
