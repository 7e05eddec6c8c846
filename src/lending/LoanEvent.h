// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EventKind.h"
#include "PersonalTexts.h"

#include <cstdint>

namespace knihy::lending {

// One event of the loans file, decoded. Which fields a kind uses is listed
// at EventKind; the others stay 0.
struct LoanEvent
{
    EventKind kind = EventKind::PeriodChanged;
    // Numbers the events in the order they were written, from 1; a loan is
    // named by the sequence of its BookLent event.
    std::uint32_t sequence = 0;
    std::uint32_t borrower = 0;
    std::uint32_t loan = 0;
    // The book's record offset in the catalogue and its fingerprint.
    std::uint32_t book = 0;
    std::uint32_t fingerprint = 0;
    // The book's offset before a correction (BookMoved).
    std::uint32_t from = 0;
    std::int32_t day = 0;
    std::int32_t due = 0;
    // The days of a loan period, the top year of a school, or the events of
    // a batch.
    std::uint32_t count = 0;
    // The bytes of a batch's events.
    std::uint32_t span = 0;
    PersonalTexts personal;
    // For the events with personal texts: true when the file holds them no
    // more (erased, or an erase cut short), `personal` then empty.
    bool erased = false;
    // True when the personal block is all zeros: erased, and wholly so.
    bool blank = false;
};

} // namespace knihy::lending
