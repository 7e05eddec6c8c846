// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::catalogue {

// The area and sub-area codes a book may carry: the one place their ranges
// are written. Code 0 of either field is "not specified"; the areas are 1 to
// 3 and the sub-areas 4 to 12. What each code is called is in
// CategoryNames.
class BookCategories final
{
public:
    BookCategories() = delete;

    static constexpr std::int8_t LastAreaCode = 3;
    static constexpr std::int8_t FirstSubAreaCode = 4;
    static constexpr std::int8_t LastSubAreaCode = 12;

    // An area code is kept when it is below 4, negative ones included (the
    // record stores what it was given); a larger one becomes 0.
    static constexpr bool KeepsAreaCode(std::int8_t code) noexcept { return code <= LastAreaCode; }
    // A sub-area code is kept when it lies in 4 to 12; any other becomes 0.
    static constexpr bool KeepsSubAreaCode(std::int8_t code) noexcept
    {
        return code >= FirstSubAreaCode && code <= LastSubAreaCode;
    }
};

} // namespace knihy::catalogue
