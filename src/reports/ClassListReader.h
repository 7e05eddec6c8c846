// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClassList.h"
#include "SkippedRow.h"

#include <string>

namespace knihy::lending {

class LoanDesk;

// Reads a class list from a spreadsheet's CSV by the import's rules
// (CsvReader: the separator the header holds most of, quotes, any line
// ends; InputText: UTF-8 or Windows-1250), writing nothing. The header names
// the columns in any order, letter case and diacritics aside: the name
// ("Meno", "Meno a priezvisko", "Žiak", "Name"), or the first name and the
// surname apart ("Meno" and "Priezvisko"), which then make "Meno Priezvisko";
// the class ("Trieda", "Class"); a note ("Poznámka", "Note"), which may be
// left out. Other columns are passed over. Blanks at either end of a text are
// dropped. A row is left out with its reason when it is not in the file's
// encoding (CsvReader::Check: a UTF-8 row in a Windows-1250 file) or its
// name or class is empty or too long or holds a line break, a control
// character, a byte order mark or invalid UTF-8; a row naming a borrower
// already registered (LoanDesk::Duplicates) or one met earlier in the file is
// skipped as a duplicate. A text that starts like a formula ("=", "+", "-",
// "@") is taken as it is: every CSV the program writes guards it.
class ClassListReader final
{
public:
    ClassListReader() = delete;

    static ClassList Read(const std::string& path, const LoanDesk& desk);

    // Why a row was left out, in Slovak: "riadok 7: Meno je prázdne".
    static std::string Describe(const exchange::SkippedRow& row);
    // Why the file cannot be read as a class list, in Slovak; empty for None.
    static std::string Describe(const ClassList& list);
    // The caption of a column: "Meno", "Trieda", "Poznámka".
    static const char* Caption(int column) noexcept;
};

} // namespace knihy::lending
