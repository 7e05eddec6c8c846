// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CategoryNames.h"
#include "FieldTable.h"
#include "Kniha.h"
#include "WholePrice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace knihy::exchange {

// The ten fields of a book in the order every format writes them (FieldTable'
// order): the name a JSON object gives the field, and the caption of its CSV
// and HTML column. Both are part of the formats: programs that read an export
// rely on them, so they do not change.
class ExportFields final
{
public:
    ExportFields() = delete;

    struct Field
    {
        std::string_view key;
        std::string_view caption;
    };

    static constexpr std::array<Field, catalogue::BookFieldCount> All = [] {
        std::array<Field, catalogue::BookFieldCount> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = {catalogue::FieldTable::All[i].key, catalogue::FieldTable::All[i].caption};
        return all;
    }();

    // What a field of a book holds, as a writer needs it: its kind, as the
    // field table gives it, and its text or number.
    struct Value
    {
        using Kind = catalogue::FieldTable::Kind;
        Kind kind;
        std::string_view text; // Text (as stored, Windows-1250) and Area (its name, UTF-8)
        std::int32_t number;   // Number and Price
    };

    // The value of one field of `book`.
    static Value Of(const catalogue::Kniha& book, catalogue::BookField field)
    {
        using catalogue::BookField;
        using N = catalogue::CategoryNames;
        const Value::Kind kind = catalogue::FieldTable::Of(field).kind;
        switch (field) {
        case BookField::Autor:
            return {kind, book.GetAutor(), 0};
        case BookField::Nazov:
            return {kind, book.GetNazov(), 0};
        case BookField::Vydavatel:
            return {kind, book.GetVydavatel(), 0};
        case BookField::Rok:
            return {kind, {}, book.GetRok()};
        case BookField::Strany:
            return {kind, {}, book.GetStrany()};
        case BookField::Cena:
            return {kind, {}, catalogue::WholePrice(book.GetCena())};
        case BookField::Oblast:
            return {kind, N::AreaName(book.GetOblast()), 0};
        case BookField::Podoblast:
            return {kind, N::SubAreaName(book.GetPodoblast()), 0};
        case BookField::Kluce:
            return {kind, book.GetKluce(), 0};
        case BookField::Anotacia:
            return {kind, book.GetAnotacia(), 0};
        }
        return {kind, {}, 0};
    }

    // Hands the fields of `book` to `write(index, value)` one by one, in the
    // order of All: every writer writes a book in that one order.
    template <class Write>
    static void ForEach(const catalogue::Kniha& book, Write&& write)
    {
        for (std::size_t i = 0; i < All.size(); ++i)
            write(i, Of(book, catalogue::FieldTable::All[i].field));
    }
};

} // namespace knihy::exchange
