// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldTable.h"

namespace knihy::catalogue {

// The captions of FieldTable by the field's name, for the places that name
// one field: what the fields of a book are called where the user reads them,
// in UTF-8. Programs that read an export rely on them, so they do not change.
class FieldCaptions final
{
public:
    FieldCaptions() = delete;

    static constexpr const char* Autor = FieldTable::Of(BookField::Autor).caption;
    static constexpr const char* Nazov = FieldTable::Of(BookField::Nazov).caption;
    static constexpr const char* Vydavatel = FieldTable::Of(BookField::Vydavatel).caption;
    static constexpr const char* Rok = FieldTable::Of(BookField::Rok).caption;
    static constexpr const char* Strany = FieldTable::Of(BookField::Strany).caption;
    static constexpr const char* Cena = FieldTable::Of(BookField::Cena).caption;
    static constexpr const char* Oblast = FieldTable::Of(BookField::Oblast).caption;
    static constexpr const char* Podoblast = FieldTable::Of(BookField::Podoblast).caption;
    static constexpr const char* Kluce = FieldTable::Of(BookField::Kluce).caption;
    static constexpr const char* Anotacia = FieldTable::Of(BookField::Anotacia).caption;
};

} // namespace knihy::catalogue
