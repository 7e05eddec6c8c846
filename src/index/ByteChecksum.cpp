// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteChecksum.h"

#include <bit>
#include <cstring>

namespace knihy::index {
namespace {

// Computes the XXH64 value of a run of bytes in memory, with no allocation and no state kept
// between calls. Input of 32 bytes or more feeds four lanes that are folded into one hash; shorter
// input starts from the seed alone. The rest goes in by eights, then at most one four, then single
// bytes, before a last mix. The constants, rotations and order of steps together define the
// result, so a change to one makes checksums kept in files stop matching.
constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;

constexpr std::uint64_t RotateLeft(std::uint64_t value, int bits) noexcept
{
    // `bits` must be from 1 to 63: 0 would shift right by 64, which is undefined.
    return (value << bits) | (value >> (64 - bits));
}

// The words are read little-endian on every machine, so that a checksum
// means the same bytes everywhere: one load each (a loop over the bytes
// is not made one by the compiler, and costs the checksum most of its speed).
std::uint64_t Word64(const unsigned char* bytes) noexcept
{
    std::uint64_t value = 0;
    // Copied, not cast, because `bytes` may have any alignment.
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

std::uint32_t Word32(const unsigned char* bytes) noexcept
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) noexcept
{
    lane += word * Prime2;
    lane = RotateLeft(lane, 31);
    return lane * Prime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) noexcept
{
    hash ^= Round(0, lane);
    return hash * Prime1 + Prime4;
}

} // namespace

std::uint64_t ByteChecksum::Of(const unsigned char* bytes, std::size_t size,
                               std::uint64_t seed) noexcept
{
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + size;
    std::uint64_t hash = 0;
    if (size >= 32) {
        std::uint64_t lane1 = seed + Prime1 + Prime2;
        std::uint64_t lane2 = seed + Prime2;
        std::uint64_t lane3 = seed;
        std::uint64_t lane4 = seed - Prime1;
        // The last place where 32 whole bytes can start; for shorter input it would lie before the
        // buffer. With 70 bytes it is at 38, so the loop runs at 0 and 32 and leaves 6 bytes: one
        // four and two singles.
        const unsigned char* const limit = end - 32;
        do {
            lane1 = Round(lane1, Word64(p));
            lane2 = Round(lane2, Word64(p + 8));
            lane3 = Round(lane3, Word64(p + 16));
            lane4 = Round(lane4, Word64(p + 24));
            p += 32;
        } while (p <= limit);
        hash = RotateLeft(lane1, 1) + RotateLeft(lane2, 7) + RotateLeft(lane3, 12) +
               RotateLeft(lane4, 18);
        hash = Merge(hash, lane1);
        hash = Merge(hash, lane2);
        hash = Merge(hash, lane3);
        hash = Merge(hash, lane4);
    } else {
        hash = seed + Prime5;
    }
    // The full size goes in, not what is left of it.
    hash += static_cast<std::uint64_t>(size);
    for (; p + 8 <= end; p += 8) {
        hash ^= Round(0, Word64(p));
        hash = RotateLeft(hash, 27) * Prime1 + Prime4;
    }
    if (p + 4 <= end) {
        hash ^= static_cast<std::uint64_t>(Word32(p)) * Prime1;
        hash = RotateLeft(hash, 23) * Prime2 + Prime3;
        p += 4;
    }
    for (; p < end; ++p) {
        hash ^= static_cast<std::uint64_t>(*p) * Prime5;
        hash = RotateLeft(hash, 11) * Prime1;
    }
    // Multiplying carries changes only towards higher bits, so each shift brings them back down.
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    hash ^= hash >> 32;
    return hash;
}

} // namespace knihy::index
