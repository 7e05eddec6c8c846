// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace knihy::platform {

// How many processors this process may run on: those of its affinity mask
// (sched_getaffinity, GetProcessAffinityMask), or the machine's count where
// the mask cannot be read; at least 1.
unsigned UsableProcessors() noexcept;

} // namespace knihy::platform
