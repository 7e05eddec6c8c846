// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldCaptions.h"

#include <array>
#include <string_view>

namespace knihy::exporting {

// The ten fields of a book in the order every format writes them: the name a
// JSON object gives the field, and the caption of its CSV and HTML column
// (as FieldCaptions names it). Both are part of the formats: programs that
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

    using C = catalogue::FieldCaptions;
    static constexpr std::array<Field, 10> All = {{{"autor", C::Autor},
                                                   {"nazov", C::Nazov},
                                                   {"vydavatel", C::Vydavatel},
                                                   {"rok", C::Rok},
                                                   {"strany", C::Strany},
                                                   {"cena", C::Cena},
                                                   {"oblast", C::Oblast},
                                                   {"podoblast", C::Podoblast},
                                                   {"kluce", C::Kluce},
                                                   {"anotacia", C::Anotacia}}};
};

} // namespace knihy::exporting
