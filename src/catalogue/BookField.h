// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace knihy::catalogue {

// A field of a book, in the one order every table of fields keeps: the
// record's, the export's columns and members, the import's columns, the
// new-book page's captions. The value is the field's index in
// FieldTable::All. A switch over it has no default, so that the compiler
// names every switch a new field is missing from.
enum class BookField : std::int32_t
{
    Autor,
    Nazov,
    Vydavatel,
    Rok,
    Strany,
    Cena,
    Oblast,
    Podoblast,
    Kluce,
    Anotacia,
};

inline constexpr std::size_t BookFieldCount = 10;

} // namespace knihy::catalogue
