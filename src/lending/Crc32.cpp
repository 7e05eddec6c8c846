// SPDX-License-Identifier: GPL-3.0-or-later
#include "Crc32.h"

#include <array>

namespace knihy::lending {
namespace {

// Four tables, for four bytes a step (slicing by four).
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeTables() noexcept
{
    std::array<std::array<std::uint32_t, 256>, 4> tables = {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Entry n of the first table is the effect of one byte n on the register, worked out bit
        // by bit from the lowest.
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Table t is the same byte followed by t zero bytes, each step pushing the previous
        // table's entry through one more.
        for (std::size_t t = 1; t < 4; ++t)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFFU];
    }
    return tables;
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> Tables = MakeTables();

} // namespace

std::uint32_t Crc32::Of(const void* bytes, std::size_t count, std::uint32_t crc) noexcept
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    // Undoes the final inversion of an earlier run, so that a chained call goes on from its
    // register; the default 0 starts with all bits set.
    crc = ~crc;
    for (; count >= 4; count -= 4, at += 4) {
        crc ^= std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
               std::uint32_t{at[3]} << 24;
        // The first byte has three more after it in this step, hence table 3; the last has none,
        // hence table 0.
        crc = Tables[3][crc & 0xFFU] ^ Tables[2][(crc >> 8) & 0xFFU] ^
              Tables[1][(crc >> 16) & 0xFFU] ^ Tables[0][crc >> 24];
    }
    for (; count > 0; --count, ++at)
        crc = Tables[0][(crc ^ *at) & 0xFFU] ^ (crc >> 8);
    return ~crc;
}

} // namespace knihy::lending
