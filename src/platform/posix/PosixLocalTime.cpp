// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalTime.h"

namespace knihy::platform {

// Uses localtime_r, which fills the caller's own buffer, so threads share no result.
std::tm LocalTime(std::time_t time) noexcept
{
    std::tm local = {};
    ::localtime_r(&time, &local);
    return local;
}

} // namespace knihy::platform
