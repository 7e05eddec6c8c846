// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookCategories.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace knihy::catalogue {

// What the area and sub-area codes are called, in UTF-8: the item texts of
// the new-book page's two drop-down lists, and the name shown for code 0.
// The window and knihy-export both name codes from here. An area code is its
// item's index; a sub-area code is 0 for the empty first item and runs on
// from the first sub-area code for the others, so the sub-areas are in
// alphabetical order of their names.
class CategoryNames final
{
public:
    CategoryNames() = delete;

    static constexpr std::array<const char*, 4> AreaItems = {"", "Beletria", "Odborná",
                                                             "Pre deti a mládež"};

    static constexpr std::array<const char*, 10> SubAreaItems = {
        "",       "Cestopisná", "Dobrodružná",   "Elektortechnika", "Hardware",
        "Náučná", "Poézia",     "Programovanie", "Próza",           "Sci-fi"};

    // What the list page shows for code 0 of either field.
    static constexpr const char* Unspecified = "Nešpecifikovaná";

    // The code stored for a sub-area item index, and the item of a code (-1
    // for a code that has no item).
    static constexpr std::int8_t SubAreaCodeOfItem(int item) noexcept
    {
        return static_cast<std::int8_t>(item == 0 ? 0 : item + SubAreaItemOffset);
    }
    static constexpr int SubAreaItemOfCode(int code) noexcept
    {
        if (code == 0)
            return 0;
        const int item = code - SubAreaItemOffset;
        return item >= 1 && item < static_cast<int>(SubAreaItems.size()) ? item : -1;
    }

    // The names a code is shown by: Unspecified for 0, the item's text for a
    // code with an item, and an empty text for any other code.
    static constexpr const char* AreaName(int code) noexcept
    {
        if (code == 0)
            return Unspecified;
        return code > 0 && code < static_cast<int>(AreaItems.size())
                   ? AreaItems[static_cast<std::size_t>(code)]
                   : "";
    }
    static constexpr const char* SubAreaName(int code) noexcept
    {
        const int item = SubAreaItemOfCode(code);
        if (item == 0)
            return Unspecified;
        return item > 0 ? SubAreaItems[static_cast<std::size_t>(item)] : "";
    }

private:
    static constexpr int SubAreaItemOffset = BookCategories::FirstSubAreaCode - 1;

    // One item for every code, and one empty item for code 0.
    static_assert(AreaItems.size() == BookCategories::LastAreaCode + 1);
    static_assert(SubAreaItems.size() ==
                  BookCategories::LastSubAreaCode - BookCategories::FirstSubAreaCode + 2);
};

} // namespace knihy::catalogue
