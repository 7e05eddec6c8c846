// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputText.h"
#include "PersonalTexts.h"
#include "SkippedRow.h"

#include <cstdint>
#include <vector>

namespace knihy::lending {

// A class list read from a spreadsheet's CSV, before anything is registered:
// the borrowers it would add, the rows left out and why, and how many rows
// were skipped as already registered (or repeated in the file). When the
// file as a whole cannot be read as a class list, `problem` says why and no
// one is accepted.
struct ClassList
{
    // Only the first MaxListed rows left out are kept; all are counted.
    static constexpr std::size_t MaxListed = 1000;

    enum class Problem
    {
        None,
        CannotOpen,     // the file cannot be opened
        Empty,          // nothing in it, not even a header row
        NotAHeader,     // the first line does not name the name and class columns
        RepeatedColumn, // the header names a column twice (`column`)
        ReadFailed      // reading stopped with an error
    };

    // The columns a class list has; a rejected row's `field` is one of them.
    enum Column
    {
        Name,
        SchoolClass,
        Note
    };

    struct Row
    {
        std::uint64_t line = 0;
        PersonalTexts personal;
    };

    Problem problem = Problem::None;
    int column = -1;
    exchange::InputText::Encoding encoding = exchange::InputText::Encoding::Utf8;
    std::vector<Row> rows;
    // The reasons of SkippedRow that a class list gives: FieldCount,
    // UnterminatedQuote, StrayQuote, Utf8InCp1250, Missing, TooLong (count
    // and expected in bytes of UTF-8; count 0 for a field longer than
    // CsvRow::FieldCap, whose size the reader does not know), LineBreak,
    // ControlCharacter and InvalidUtf8.
    std::vector<exchange::SkippedRow> rejected;
    std::uint64_t rejectedCount = 0;
    std::uint64_t duplicates = 0;
};

} // namespace knihy::lending
