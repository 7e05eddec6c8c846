// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::lending {

// What an event of the loans file records. The numbers are stored in the
// file; a kind this program does not know is a later program's file.
enum class EventKind : std::uint8_t
{
    BorrowerRegistered = 1, // borrower, personal texts
    BorrowerChanged = 2,    // borrower, personal texts (all of them, as they are now)
    BookLent = 3,           // borrower, book, fingerprint, loan day, due day
    DueExtended = 4,        // loan, due day
    BookReturned = 5,       // loan, day
    PeriodChanged = 6,      // days
    BookMoved = 7,          // from, book, fingerprint: a lent book was corrected
    BorrowerForgotten = 8,  // borrower: its personal texts are erased everywhere
    YearAdvanced = 9,       // top year: every class moves up a year
    // Count, span: the `count` events in the `span` bytes after it were
    // appended in one step and are taken all together or not at all
    // (LoanFile); it is never handed on as an event.
    BatchBegun = 10
};

} // namespace knihy::lending
