// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

namespace knihy::exporting {

// The longest text the new-book page lets a user type into each field, in
// Windows-1250 characters, a line break of a memo counting as two (CR LF).
// An imported book keeps to the same limits, so that it is a book the page
// could have added. Indexed like ExportFields::All; the numbers and the two
// codes have no text limit (0).
class NewBookLimits final
{
public:
    NewBookLimits() = delete;

    static constexpr std::array<std::size_t, 10> Text = {40, 60, 40, 0, 0, 0, 0, 0, 65, 280};
};

} // namespace knihy::exporting
