#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace knihy::catalogue {

// The item texts of the area and sub-area drop-down lists, in UTF-8; the one
// place they are held. An area code is its item's index; a sub-area code is 0
// for the empty first item and the item's index plus 3 for the others, so the
// sub-area codes in use are 0 and 4 to 12, in alphabetical order of the names.
class BookCategories final
{
public:
    BookCategories() = delete;

    static constexpr std::array<const char*, 4> AreaItems = {"", "Beletria", "Odborná",
                                                             "Pre deti a mládež"};

    static constexpr std::array<const char*, 10> SubAreaItems = {
        "",       "Cestopisná", "Dobrodružná",   "Elektortechnika", "Hardware",
        "Náučná", "Poézia",     "Programovanie", "Próza",           "Sci-fi"};

    // What the list page shows for code 0 of either field.
    static constexpr const char* Unspecified = "Nešpecifikovaná";

    static constexpr int SubAreaItemOffset = 3;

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

    // The names the list page shows for a code: Unspecified for 0, the item's
    // text for a code with an item, and an empty text for any other code.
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
};

} // namespace knihy::catalogue
