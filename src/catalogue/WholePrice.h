// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace knihy::catalogue {

// A book's price as the data file stores it and the list shows it: the float
// truncated toward zero. Values beyond the 32-bit range saturate at its ends
// and NaN gives 0, where a plain conversion would be undefined.
inline std::int32_t WholePrice(float price) noexcept
{
    if (std::isnan(price))
        return 0;
    if (price >= 2147483648.0F)
        return std::numeric_limits<std::int32_t>::max();
    if (price <= -2147483648.0F)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(price);
}

} // namespace knihy::catalogue
