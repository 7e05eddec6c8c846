// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

namespace knihy::lending {

// One loan as the events leave it: 28 bytes, the loans' whole memory.
struct Loan
{
    static constexpr std::int32_t NotReturned = std::numeric_limits<std::int32_t>::min();

    // The sequence of the event that lent the book.
    std::uint32_t id = 0;
    std::uint32_t borrower = 0;
    // The book as it was lent: its record's offset in the catalogue and its
    // fingerprint. LoanDesk::BookOf follows the book's corrections since.
    std::uint32_t book = 0;
    std::uint32_t fingerprint = 0;
    std::int32_t lent = 0;
    std::int32_t due = 0;
    std::int32_t returned = NotReturned;

    bool Open() const noexcept { return returned == NotReturned; }
};

} // namespace knihy::lending
