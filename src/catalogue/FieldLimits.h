// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldTable.h"

#include <cstddef>

namespace knihy::catalogue {

// The limits of FieldTable by the field's name, for the places that name one
// field: the most characters each field of the new-book page takes, the texts
// in bytes of Windows-1250, the numbers in digits.
class FieldLimits final
{
public:
    FieldLimits() = delete;

    static constexpr std::size_t Autor = FieldTable::Of(BookField::Autor).limit;
    static constexpr std::size_t Nazov = FieldTable::Of(BookField::Nazov).limit;
    static constexpr std::size_t Vydavatel = FieldTable::Of(BookField::Vydavatel).limit;
    static constexpr std::size_t Rok = FieldTable::Of(BookField::Rok).limit;
    static constexpr std::size_t Strany = FieldTable::Of(BookField::Strany).limit;
    static constexpr std::size_t Cena = FieldTable::Of(BookField::Cena).limit;
    static constexpr std::size_t Kluce = FieldTable::Of(BookField::Kluce).limit;
    static constexpr std::size_t Anotacia = FieldTable::Of(BookField::Anotacia).limit;
};

} // namespace knihy::catalogue
