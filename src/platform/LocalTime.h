// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

namespace knihy::platform {

// `time` as the calendar of the user's time zone, safely on any thread.
std::tm LocalTime(std::time_t time) noexcept;

} // namespace knihy::platform
