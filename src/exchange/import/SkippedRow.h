// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace knihy::exchange {

// A row of an imported file that did not become a book, and why: the first
// reason found. `field` is the book field concerned (an index into
// FieldTable::All, -1 for the row as a whole); `detail` the offending
// value or character, in UTF-8, when there is one.
struct SkippedRow
{
    enum class Reason
    {
        FieldCount,        // the row has `count` fields, the header `expected`
        UnterminatedQuote, // a quoted field runs to the end of the file
        StrayQuote,        // a quote inside an unquoted field, or after a closing one
        RepeatedMember,    // an object names a field twice
        Missing,           // the author or the title is empty
        TooLong,           // a text is longer than the new-book page takes (`expected`)
        LineBreak,         // a line break in a one-line text
        ControlCharacter,  // a 0 byte or another control character
        NotCp1250,         // a character Windows-1250 has not
        NotANumber,        // the year, pages or price are not a whole number
        OutOfRange,        // a number beyond what the catalogue can store exactly
        UnknownName,       // an area or sub-area the program does not know
        WrongType,         // a JSON value of the wrong kind
        InvalidUtf8,       // a byte of a UTF-8 file in no valid sequence (`detail`: "0xE1")
        Utf8InCp1250       // a row of a Windows-1250 file written in UTF-8
    };

    std::uint64_t line = 0;
    Reason reason = Reason::Missing;
    int field = -1;
    std::string detail;
    std::size_t count = 0;
    std::size_t expected = 0;
};

} // namespace knihy::exchange
