// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "File.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>

namespace knihy::platform {

// Copies the first bytes of an open file out in blocks: what a backup of the
// catalogue or of the loans does with its file. Reads through the
// descriptor, not a mapping, so that a file cut under the program gives an
// error here, not zeros.
class BlockCopy final
{
public:
    using Writer = std::function<std::error_code(std::string_view)>;

    // Hands the first `size` bytes of `file`, which is open, to `write` in
    // blocks, in order. Stops at the first error of `write` and returns it,
    // or the read's error; errc::io_error when the file ends before `size`.
    static std::error_code Run(const File& file, std::uint64_t size, const Writer& write);
};

} // namespace knihy::platform
