// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::index {

// The list column that orders the catalogue, in the list's column order:
// "Autor", "Názov", "Vydavateľstvo", "Oblasť" (which shows and sorts by the
// sub-area), "Rok vydania". The value is the column's index in the list and
// in the table of comparators.
enum class SortColumn : std::int32_t
{
    Autor,
    Nazov,
    Vydavatel,
    Podoblast,
    Rok,
};

inline constexpr std::int32_t SortColumnCount = 5;

} // namespace knihy::index
