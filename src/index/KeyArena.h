// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MappedMemory.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace knihy::index {

// The memory of one sort's keys and of the texts' keys its threads keep: taken
// from the system in regions of mapped memory (platform::MappedMemory), handed
// out in pieces to any thread, never given back piece by piece, and given back
// to the system whole when the arena is dropped at the end of the sort. So no
// part of a sort's keys stays with the allocator of the thread that made it.
class KeyArena final
{
public:
    // The list of regions is made room for here, on the thread that makes
    // the arena, so that taking memory allocates nothing on another thread.
    KeyArena() { regions_.reserve(64); }
    KeyArena(const KeyArena&) = delete;
    KeyArena& operator=(const KeyArena&) = delete;

    // `size` bytes aligned to `alignment` (at most 64), from any thread.
    // Throws std::bad_alloc when the system has no more memory.
    void* Take(std::size_t size, std::size_t alignment);

    // Bytes taken from the system so far.
    std::size_t Mapped() const;

    // An allocator for the containers of a sort: from `arena` when there is
    // one (and freeing nothing), from the heap otherwise.
    template <typename T>
    class Allocator
    {
    public:
        using value_type = T;

        explicit Allocator(KeyArena* arena = nullptr) noexcept : arena_(arena) {}
        template <typename U>
        Allocator(const Allocator<U>& other) noexcept : arena_(other.Arena())
        {}

        T* allocate(std::size_t count)
        {
            if (arena_ != nullptr)
                return static_cast<T*>(arena_->Take(count * sizeof(T), alignof(T)));
            return std::allocator<T>().allocate(count);
        }
        void deallocate(T* items, std::size_t count) noexcept
        {
            if (arena_ == nullptr)
                std::allocator<T>().deallocate(items, count);
        }
        KeyArena* Arena() const noexcept { return arena_; }

        template <typename U>
        bool operator==(const Allocator<U>& other) const noexcept
        {
            return arena_ == other.Arena();
        }

    private:
        KeyArena* arena_;
    };

    // The least a region maps.
    static constexpr std::size_t RegionSize = std::size_t{64} << 20;

private:
    mutable std::mutex mutex_;
    std::vector<platform::MappedMemory> regions_;
    std::size_t used_ = 0;
};

} // namespace knihy::index
