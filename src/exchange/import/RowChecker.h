// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookField.h"
#include "ImportedBook.h"
#include "SkippedRow.h"

#include <array>
#include <optional>
#include <string_view>

namespace knihy::exchange {

// Whether a row of an import is a book the new-book page could have added,
// and that book. Nothing is cut, guessed or replaced: the author and the
// title are given; every text keeps to the page's length (FieldTable) and
// to Windows-1250, the one-line ones without line breaks and no text with
// other control characters (C0, DEL, C1) than a memo's tab; the year, pages
// and price are whole numbers in the 32-bit range (empty is 0), the price one
// the store keeps exactly; the area and sub-area are named as the window names them,
// empty or "Nešpecifikovaná" for none. The memos' line breaks (CR LF, LF or
// CR) are stored as CR LF, as the page stores them.
class RowChecker final
{
public:
    RowChecker() = delete;

    // One field as the file gave it, in UTF-8.
    struct Value
    {
        std::string_view text;
        bool overlong = false; // longer than the reader keeps
        bool number = false;   // a JSON number
        bool other = false;    // a JSON value that is neither a string, a number nor null
    };
    using Values = std::array<Value, catalogue::BookFieldCount>;

    // The book of `values`, or why there is none (with `line` left to the caller).
    static std::optional<SkippedRow> Check(const Values& values, ImportedBook& book);
};

} // namespace knihy::exchange
