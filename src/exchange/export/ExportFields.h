// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CategoryNames.h"
#include "FieldCaptions.h"
#include "Kniha.h"
#include "WholePrice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace knihy::exchange {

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

    // What a field of a book holds, as a writer needs it.
    struct Value
    {
        enum class Kind
        {
            StoredText, // text as stored (Windows-1250)
            Name,       // an area's or a sub-area's name (UTF-8)
            Number,     // a whole number
            Price,      // the price, a whole number
        };
        Kind kind;
        std::string_view text; // StoredText and Name
        std::int32_t number;   // Number and Price
    };

    // Hands the fields of `book` to `write(index, value)` one by one, in the
    // order of All: every writer writes a book in that one order.
    template <class Write>
    static void ForEach(const catalogue::Kniha& book, Write&& write)
    {
        using K = Value::Kind;
        using N = catalogue::CategoryNames;
        const Value values[] = {
            {K::StoredText, book.GetAutor(), 0},
            {K::StoredText, book.GetNazov(), 0},
            {K::StoredText, book.GetVydavatel(), 0},
            {K::Number, {}, book.GetRok()},
            {K::Number, {}, book.GetStrany()},
            {K::Price, {}, catalogue::WholePrice(book.GetCena())},
            {K::Name, N::AreaName(book.GetOblast()), 0},
            {K::Name, N::SubAreaName(book.GetPodoblast()), 0},
            {K::StoredText, book.GetKluce(), 0},
            {K::StoredText, book.GetAnotacia(), 0},
        };
        static_assert(std::size(values) == All.size());
        for (std::size_t i = 0; i < All.size(); ++i)
            write(i, values[i]);
    }
};

} // namespace knihy::exchange
