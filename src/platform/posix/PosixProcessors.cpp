// SPDX-License-Identifier: GPL-3.0-or-later
#include "Processors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace knihy::platform {

// Counts the processors the calling thread's affinity mask allows; failing that, takes
// hardware_concurrency(), which may be 0 and is raised to 1.
unsigned UsableProcessors() noexcept
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace knihy::platform
