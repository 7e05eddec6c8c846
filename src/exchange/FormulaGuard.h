// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace knihy::exchange {

// What keeps a spreadsheet from running a text of a CSV the program writes
// as a formula. A spreadsheet computes a cell that starts with "=", "+",
// "-" or "@" (and some take a tab or a carriage return before them), so
// "=HYPERLINK(...)" typed as a borrower's name would be live in the loans'
// CSV. Such a text gets an apostrophe in front, which a spreadsheet takes as
// "this is text" and does not show. A text that already starts with
// apostrophes before one of those characters gets one more, so that the
// program's own readers (the import, the class list) remove exactly one and
// every text comes back as it was: "-ism" is written "'-ism" and read
// "-ism", "'=x" is written "''=x" and read "'=x", and "'Tis" stays as it is
// both ways. Numbers are written as numbers and never guarded.
class FormulaGuard final
{
public:
    FormulaGuard() = delete;

    static constexpr char Mark = '\'';

    // Whether `text` is written with the apostrophe in front. The same for
    // Windows-1250 and UTF-8: the characters concerned are ASCII.
    static bool Needed(std::string_view text) noexcept;

    // How many bytes at the start of a cell as read are the apostrophe a
    // writer added: 1 or 0.
    static std::size_t Added(std::string_view cell) noexcept
    {
        return !cell.empty() && cell.front() == Mark && Needed(cell.substr(1)) ? 1 : 0;
    }
};

} // namespace knihy::exchange
