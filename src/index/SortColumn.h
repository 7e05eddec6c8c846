// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldTable.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace knihy::index {

// The list column that orders the catalogue, in the list's column order
// (FieldTable::ListColumns): "Autor", "Názov", "Vydavateľstvo", "Oblasť"
// (which shows and sorts by the sub-area), "Rok vydania". The value is the
// column's index in the list and in the table of comparators.
enum class SortColumn : std::int32_t
{
    Autor,
    Nazov,
    Vydavatel,
    Podoblast,
    Rok,
};

inline constexpr std::int32_t SortColumnCount = 5;

// The columns are the list's columns of FieldTable, in its order.
static_assert(SortColumnCount == catalogue::FieldTable::ListColumns.size());
static_assert([] {
    using catalogue::BookField;
    constexpr std::pair<SortColumn, BookField> Shows[] = {
        {SortColumn::Autor, BookField::Autor},
        {SortColumn::Nazov, BookField::Nazov},
        {SortColumn::Vydavatel, BookField::Vydavatel},
        {SortColumn::Podoblast, BookField::Podoblast},
        {SortColumn::Rok, BookField::Rok}};
    for (const auto& [column, field] : Shows) {
        if (catalogue::FieldTable::ListColumns[static_cast<std::size_t>(column)].field != field)
            return false;
    }
    return true;
}());

} // namespace knihy::index
