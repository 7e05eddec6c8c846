// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace knihy::exchange {

// Which book field a column of an imported file holds, by the name in its
// header row (or a JSON member's name): the captions of the export and the
// new-book page, the export's short JSON names, and English names, compared
// without regard to case, diacritics, blanks or punctuation ("Počet strán",
// "POCET STRAN", "strany", "pages" are all the page count).
class ImportColumns final
{
public:
    ImportColumns() = delete;

    // The field's index in FieldTable::All, or -1 for a name of no field
    // or one holding a control character (C0, DEL, C1).
    static int FieldOf(std::string_view utf8Name);

    // `utf8Name` lower-cased, without diacritics, blanks or punctuation.
    static std::string Folded(std::string_view utf8Name);
};

} // namespace knihy::exchange
