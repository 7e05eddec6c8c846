// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace knihy::lending {

// The CRC-32 of zip and PNG (reflected polynomial 0xEDB88320), which checks
// each event of the loans file. `Of` continues from `crc`, so a check that
// spans two runs of bytes is Of(second, n, Of(first, m)).
class Crc32 final
{
public:
    Crc32() = delete;

    static std::uint32_t Of(const void* bytes, std::size_t count, std::uint32_t crc = 0) noexcept;
};

} // namespace knihy::lending
