// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace knihy::index {

// A fast 64-bit checksum of a run of bytes (the XXH64 function: four lanes of
// multiply-rotate over 8-byte words, then a final mix). It tells whether
// bytes have changed since an earlier run, any byte anywhere; it is no
// defence against someone who makes a file to match a checksum.
class ByteChecksum final
{
public:
    ByteChecksum() = delete;

    static std::uint64_t Of(const unsigned char* bytes, std::size_t size,
                            std::uint64_t seed = 0) noexcept;
};

} // namespace knihy::index
