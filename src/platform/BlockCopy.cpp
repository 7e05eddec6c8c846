// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

namespace knihy::platform {

std::error_code BlockCopy::Run(const File& file, std::uint64_t size, const Writer& write)
{
    std::vector<char> block(std::size_t{1} << 20);
    std::uint64_t done = 0;
    while (done < size) {
        // The last block is cut to what remains: a size of 2.5 MiB is asked for as 1 MiB, 1 MiB
        // and 0.5 MiB.
        const std::uint64_t wanted = std::min<std::uint64_t>(block.size(), size - done);
        const std::int64_t read = file.ReadAt(block.data(), wanted, done);
        if (read < 0)
            return {errno, std::generic_category()};
        // Nothing read before `size` is reached means the file ended early; without this return
        // `done` would stand still and the loop never end.
        if (read == 0)
            return std::make_error_code(std::errc::io_error);
        if (const std::error_code error =
                write(std::string_view(block.data(), static_cast<std::size_t>(read))))
            return error;
        done += static_cast<std::uint64_t>(read);
    }
    return {};
}

} // namespace knihy::platform
