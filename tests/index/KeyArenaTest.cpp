// SPDX-License-Identifier: GPL-3.0-or-later
// The arena a sort takes its keys from: pieces aligned as asked, never
// overlapping, from several threads at once, and pieces larger than a region.

#include "KeyArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

using knihy::index::KeyArena;

TEST(KeyArena, HandsOutAlignedPiecesThatNeverOverlap)
{
    KeyArena arena;
    // Sizes and alignments that leave odd ends, and pieces past a region's
    // end and larger than a region.
    const struct
    {
        std::size_t size;
        std::size_t alignment;
    } pieces[] = {{1, 1},
                  {3, 8},
                  {24, 8},
                  {1, 64},
                  {KeyArena::RegionSize - 10, 16},
                  {100, 16},
                  {KeyArena::RegionSize * 2, 8},
                  {5, 4}};
    std::vector<std::pair<std::uintptr_t, std::size_t>> taken;
    for (const auto& piece : pieces) {
        auto* bytes = static_cast<unsigned char*>(arena.Take(piece.size, piece.alignment));
        const auto at = reinterpret_cast<std::uintptr_t>(bytes);
        EXPECT_EQ(at % piece.alignment, 0U) << piece.size;
        // Every byte is there to be written.
        bytes[0] = 1;
        bytes[piece.size - 1] = 1;
        taken.emplace_back(at, piece.size);
    }
    std::sort(taken.begin(), taken.end());
    for (std::size_t k = 1; k < taken.size(); ++k)
        EXPECT_LE(taken[k - 1].first + taken[k - 1].second, taken[k].first);
    EXPECT_GE(arena.Mapped(), 3 * KeyArena::RegionSize);
}

TEST(KeyArena, ThreadsTakePiecesAtOnceAndContainersUseIt)
{
    KeyArena arena;
    constexpr int Threads = 4;
    constexpr int Pieces = 20000;
    std::vector<std::vector<unsigned char*>> taken(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&arena, &taken, t] {
            for (int k = 0; k < Pieces; ++k) {
                auto* bytes = static_cast<unsigned char*>(arena.Take(64, 8));
                std::memset(bytes, t + 1, 64);
                taken[static_cast<std::size_t>(t)].push_back(bytes);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // No thread's piece was handed to another, which would have written it.
    for (int t = 0; t < Threads; ++t) {
        for (const unsigned char* bytes : taken[static_cast<std::size_t>(t)])
            ASSERT_TRUE(
                std::all_of(bytes, bytes + 64, [t](unsigned char b) { return b == t + 1; }));
    }

    std::vector<int, KeyArena::Allocator<int>> numbers{KeyArena::Allocator<int>(&arena)};
    for (int k = 0; k < 100000; ++k)
        numbers.push_back(k);
    EXPECT_EQ(numbers[99999], 99999);
    // Without an arena, the allocator is the heap's.
    std::vector<int, KeyArena::Allocator<int>> heap(1000, 7);
    EXPECT_EQ(heap.back(), 7);
}

} // namespace
