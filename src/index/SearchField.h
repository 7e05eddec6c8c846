// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldTable.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace knihy::index {

// The book field that find-next looks into, in the order the find dialog
// offers them (FieldTable::SearchFields).
enum class SearchField : std::int32_t
{
    Autor,
    Nazov,
    Vydavatel,
    Kluce,
    Anotacia,
};

static_assert([] {
    using catalogue::BookField;
    constexpr std::pair<SearchField, BookField> LooksInto[] = {
        {SearchField::Autor, BookField::Autor},
        {SearchField::Nazov, BookField::Nazov},
        {SearchField::Vydavatel, BookField::Vydavatel},
        {SearchField::Kluce, BookField::Kluce},
        {SearchField::Anotacia, BookField::Anotacia}};
    for (const auto& [item, field] : LooksInto) {
        if (catalogue::FieldTable::SearchFields[static_cast<std::size_t>(item)].field != field)
            return false;
    }
    return std::size(LooksInto) == catalogue::FieldTable::SearchFields.size();
}());

} // namespace knihy::index
