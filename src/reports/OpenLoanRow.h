// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace knihy::lending {

// One open loan as the "Výpožičky" window, the overdue page and the CSV show
// it. Texts are UTF-8.
struct OpenLoanRow
{
    std::uint32_t loan = 0;
    std::uint32_t borrower = 0;
    // The book's author and title, also of a book deleted since; for a book
    // the catalogue does not hold, no author and LendingLimits::BookNotListed.
    std::string autor;
    std::string nazov;
    // LendingLimits::AnonymousName and no class for a forgotten borrower.
    std::string name;
    std::string schoolClass;
    std::int32_t lent = 0;
    std::int32_t due = 0;
    // Days past the due day on the day asked; 0 when not overdue.
    std::int32_t overdue = 0;
};

} // namespace knihy::lending
