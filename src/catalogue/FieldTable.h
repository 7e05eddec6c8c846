// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookField.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace knihy::catalogue {

// The one table of a book's fields: what each is called and how much of it
// the user may type. Every other table of fields (the export's values, the
// import's column names and checks, the pages' captions, the list's columns)
// is indexed by BookField and checked against this one by static_asserts, so
// a field is added here and in RecordCodec, and the compiler names the rest.
class FieldTable final
{
public:
    FieldTable() = delete;

    // What a field holds, as the writers and the row check treat it.
    enum class Kind
    {
        Text,   // Windows-1250 text as stored
        Number, // a whole number
        Price,  // the price, written and read as a whole number
        Area,   // an area's or a sub-area's code, shown by its name
    };

    struct Field
    {
        BookField field;
        // The name a JSON object gives the field; the import reads it too.
        std::string_view key;
        // What the field is called where the user reads it, in UTF-8: the
        // export's column caption and the list's and find dialog's items.
        // Programs that read an export rely on these, so they do not change.
        const char* caption;
        // The caption of its field on the new-book page, with its colon.
        const char* pageCaption;
        // The most characters the new-book page takes: texts in bytes of
        // Windows-1250, numbers in digits; 0 for a drop-down list. A record
        // holds longer texts (it is bounded only by its payload size); this
        // is what the window lets the user type and generated books keep to.
        std::size_t limit;
        Kind kind;
        // A text of more than one line (the page's memo fields).
        bool multiLine;
    };

    static constexpr std::array<Field, BookFieldCount> All = {{
        {BookField::Autor, "autor", "Autor", "Autor:", 40, Kind::Text, false},
        {BookField::Nazov, "nazov", "Názov", "Názov knihy:", 60, Kind::Text, false},
        {BookField::Vydavatel, "vydavatel", "Vydavateľstvo", "Vydavateľstvo:", 40, Kind::Text,
         false},
        {BookField::Rok, "rok", "Rok vydania", "Rok vydania:", 4, Kind::Number, false},
        {BookField::Strany, "strany", "Počet strán", "Počet strán:", 4, Kind::Number, false},
        {BookField::Cena, "cena", "Cena knihy", "Cena knihy:", 5, Kind::Price, false},
        {BookField::Oblast, "oblast", "Oblasť", "Oblasť:", 0, Kind::Area, false},
        {BookField::Podoblast, "podoblast", "Podoblasť", "Podoblasť:", 0, Kind::Area, false},
        {BookField::Kluce, "kluce", "Kľúčové slová", "Kľúčové slová:", 65, Kind::Text, true},
        {BookField::Anotacia, "anotacia", "Anotácia", "Anotácia:", 280, Kind::Text, true},
    }};

    static constexpr std::size_t IndexOf(BookField field) noexcept
    {
        return static_cast<std::size_t>(field);
    }
    static constexpr const Field& Of(BookField field) noexcept { return All[IndexOf(field)]; }

    // A field as a column of the list or an item of the find dialog: the
    // field it stands for and its caption there.
    struct FieldItem
    {
        BookField field;
        const char* caption;
    };

    // The list's columns, in the list's order (SortColumn's values). The area
    // column shows and sorts by the sub-area, under the area's caption.
    static constexpr std::array<FieldItem, 5> ListColumns = {{
        {BookField::Autor, All[static_cast<std::size_t>(BookField::Autor)].caption},
        {BookField::Nazov, All[static_cast<std::size_t>(BookField::Nazov)].caption},
        {BookField::Vydavatel, All[static_cast<std::size_t>(BookField::Vydavatel)].caption},
        {BookField::Podoblast, All[static_cast<std::size_t>(BookField::Oblast)].caption},
        {BookField::Rok, All[static_cast<std::size_t>(BookField::Rok)].caption},
    }};

    // The find dialog's field items, in its order (SearchField's values).
    // The keywords item has always read "Kľučové slová", without the accent
    // on the u, unlike the field's caption; the dialog shows exactly that.
    static constexpr std::array<FieldItem, 5> SearchFields = {{
        {BookField::Autor, All[static_cast<std::size_t>(BookField::Autor)].caption},
        {BookField::Nazov, All[static_cast<std::size_t>(BookField::Nazov)].caption},
        {BookField::Vydavatel, All[static_cast<std::size_t>(BookField::Vydavatel)].caption},
        {BookField::Kluce, "Kľučové slová"},
        {BookField::Anotacia, All[static_cast<std::size_t>(BookField::Anotacia)].caption},
    }};
};

static_assert(
    [] {
        for (std::size_t i = 0; i < FieldTable::All.size(); ++i) {
            if (FieldTable::IndexOf(FieldTable::All[i].field) != i)
                return false;
        }
        return true;
    }(),
    "FieldTable::All lists the fields in BookField's order");

} // namespace knihy::catalogue
