// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportColumns.h"

#include "FieldTable.h"
#include "Utf8Text.h"

#include <array>

namespace knihy::exchange {
namespace {

using F = catalogue::BookField;

// What a header may call each field, folded: the export's key and caption
// (FieldTable), the new-book page's caption and an English name.
struct Name
{
    std::string_view folded;
    F field;
};

constexpr std::array<Name, 26> Names = {{
    {"autor", F::Autor},
    {"author", F::Autor},
    {"nazov", F::Nazov},
    {"nazovknihy", F::Nazov},
    {"title", F::Nazov},
    {"vydavatelstvo", F::Vydavatel},
    {"vydavatel", F::Vydavatel},
    {"publisher", F::Vydavatel},
    {"rokvydania", F::Rok},
    {"rok", F::Rok},
    {"year", F::Rok},
    {"pocetstran", F::Strany},
    {"strany", F::Strany},
    {"pages", F::Strany},
    {"cenaknihy", F::Cena},
    {"cena", F::Cena},
    {"price", F::Cena},
    {"oblast", F::Oblast},
    {"area", F::Oblast},
    {"podoblast", F::Podoblast},
    {"subarea", F::Podoblast},
    {"klucoveslova", F::Kluce},
    {"kluce", F::Kluce},
    {"keywords", F::Kluce},
    {"anotacia", F::Anotacia},
    {"annotation", F::Anotacia},
}};

// The small letter without its diacritic, for the Latin letters of
// Windows-1250 and a few of their neighbours, capitals included; 0 for any
// other character.
char BaseLetter(char32_t c) noexcept
{
    static constexpr std::u32string_view From =
        U"áäàâãåąăčćçďđéěëèęíîìĺľłňńñóôöõőòŕřšśşťţúůüűùýÿžźż"
        U"ÁÄÀÂÃÅĄĂČĆÇĎĐÉĚËÈĘÍÎÌĹĽŁŇŃÑÓÔÖÕŐÒŔŘŠŚŞŤŢÚŮÜŰÙÝŸŽŹŻ";
    static constexpr std::string_view To = "aaaaaaaacccddeeeeeiiilllnnnoooooorrsssttuuuuuyyzzz"
                                           "aaaaaaaacccddeeeeeiiilllnnnoooooorrsssttuuuuuyyzzz";
    static_assert(From.size() == To.size());
    const std::size_t at = From.find(c);
    return at == std::u32string_view::npos ? '\0' : To[at];
}

} // namespace

std::string ImportColumns::Folded(std::string_view utf8Name)
{
    std::string folded;
    Utf8Text::ForEach(utf8Name, [&](char32_t c) {
        if (c >= 'A' && c <= 'Z')
            c = c - 'A' + 'a';
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            folded.push_back(static_cast<char>(c));
        else if (const char base = BaseLetter(c))
            folded.push_back(base);
    });
    return folded;
}

int ImportColumns::FieldOf(std::string_view utf8Name)
{
    // Folding drops what is not a letter or a digit, control characters
    // too: a name holding one ("Au\0tor") names no field, so that it is not
    // taken for the name it hides.
    bool control = false;
    Utf8Text::ForEach(
        utf8Name, [&](char32_t c) { control = control || c < 0x20 || (c >= 0x7F && c <= 0x9F); });
    if (control)
        return -1;
    const std::string folded = Folded(utf8Name);
    for (const Name& name : Names) {
        if (name.folded == folded)
            return static_cast<int>(catalogue::FieldTable::IndexOf(name.field));
    }
    return -1;
}

} // namespace knihy::exchange
