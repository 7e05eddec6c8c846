// SPDX-License-Identifier: GPL-3.0-or-later
#include "Crc32.h"

#include <array>

namespace knihy::lending {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() noexcept
{
    std::array<std::uint32_t, 256> table = {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

} // namespace

std::uint32_t Crc32::Of(const void* bytes, std::size_t count, std::uint32_t crc) noexcept
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i)
        crc = Table[(crc ^ at[i]) & 0xFFU] ^ (crc >> 8);
    return ~crc;
}

} // namespace knihy::lending
