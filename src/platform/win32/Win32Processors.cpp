// SPDX-License-Identifier: GPL-3.0-or-later
#include "Processors.h"

#include <algorithm>
#include <bit>
#include <thread>
#include <windows.h>

namespace knihy::platform {

// Counts the processors this process may run on by the set bits of its affinity mask, so 0x0F
// gives 4, with the standard library's count, at least 1, as the fallback.
unsigned UsableProcessors() noexcept
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace knihy::platform
