// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyArena.h"

#include <algorithm>
#include <utility>

namespace knihy::index {

// Hands out pieces from the end of the newest mapped region under one lock, and maps another
// region when a piece does not fit.
void* KeyArena::Take(std::size_t size, std::size_t alignment)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Rounds up to the alignment: 13 bytes used with alignment 8 gives 16.
    std::size_t at = (used_ + alignment - 1) / alignment * alignment;
    if (regions_.empty() || at + size > regions_.back().Size()) {
        // A new region: the rest of the last one is left unused.
        platform::MappedMemory region(std::max(RegionSize, size));
        if (region.Data() == nullptr)
            throw std::bad_alloc();
        // Reached only with memory in hand, so a failed mapping leaves the arena unchanged.
        regions_.push_back(std::move(region));
        at = 0;
    }
    used_ = at + size;
    return regions_.back().Data() + at;
}

std::size_t KeyArena::Mapped() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t mapped = 0;
    for (const platform::MappedMemory& region : regions_)
        mapped += region.Size();
    return mapped;
}

} // namespace knihy::index
