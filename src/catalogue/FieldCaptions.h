// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace knihy::catalogue {

// What the fields of a book are called where the user reads them, in UTF-8:
// the captions of the list's columns, the field items of the find dialog and
// the column captions of an export. Programs that read an export rely on
// them, so they do not change.
class FieldCaptions final
{
public:
    FieldCaptions() = delete;

    static constexpr const char* Autor = "Autor";
    static constexpr const char* Nazov = "Názov";
    static constexpr const char* Vydavatel = "Vydavateľstvo";
    static constexpr const char* Rok = "Rok vydania";
    static constexpr const char* Strany = "Počet strán";
    static constexpr const char* Cena = "Cena knihy";
    static constexpr const char* Oblast = "Oblasť";
    static constexpr const char* Podoblast = "Podoblasť";
    static constexpr const char* Kluce = "Kľúčové slová";
    static constexpr const char* Anotacia = "Anotácia";

    // The list's columns, by the sort column's value: the area column shows
    // and sorts by the sub-area.
    static constexpr std::array<const char*, 5> ListColumns = {Autor, Nazov, Vydavatel, Oblast,
                                                               Rok};

    // The find dialog's field items, by the search field's value. The
    // keywords item has always read "Kľučové slová", without the accent on the u,
    // unlike the field's caption; the dialog shows exactly that text.
    static constexpr std::array<const char*, 5> SearchFields = {Autor, Nazov, Vydavatel,
                                                                "Kľučové slová", Anotacia};
};

} // namespace knihy::catalogue
