// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace knihy::exporting {

// The ten fields of a book in the order every format writes them: the name a
// JSON object gives the field, and the caption of its CSV and HTML column
// (the new-book page's label). Both are part of the formats: programs that
// read an export rely on them, so they do not change.
class ExportFields final
{
public:
    ExportFields() = delete;

    struct Field
    {
        std::string_view key;
        std::string_view caption;
    };

    static constexpr std::array<Field, 10> All = {{{"autor", "Autor"},
                                                   {"nazov", "Názov"},
                                                   {"vydavatel", "Vydavateľstvo"},
                                                   {"rok", "Rok vydania"},
                                                   {"strany", "Počet strán"},
                                                   {"cena", "Cena knihy"},
                                                   {"oblast", "Oblasť"},
                                                   {"podoblast", "Podoblasť"},
                                                   {"kluce", "Kľúčové slová"},
                                                   {"anotacia", "Anotácia"}}};

    // The captions of the window's list columns, by sort column.
    static constexpr std::array<std::string_view, 5> SortCaptions = {
        "Autor", "Názov", "Vydavateľstvo", "Oblasť", "Rok vydania"};
};

} // namespace knihy::exporting
