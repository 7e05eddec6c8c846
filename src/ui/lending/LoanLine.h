// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace knihy::lending {
class LoanDesk;
struct Loan;
} // namespace knihy::lending

namespace knihy::ui {

// What the window says of a lent book, under the list, in the refusals and
// to screen readers: "Požičaná: Ján Novák (3.B), vrátiť do 15. 1. 2027",
// and how many days it is overdue on `today` when it is.
class LoanLine final
{
public:
    LoanLine() = delete;

    static QString Of(const lending::LoanDesk& desk, const lending::Loan& loan, std::int32_t today);
    // The borrower as the window names them: "Ján Novák (3.B)", the class
    // left out when there is none, a forgotten one as the anonymous borrower.
    static QString Borrower(const lending::LoanDesk& desk, std::uint32_t borrower);
    // The date the Slovak way: "15. 1. 2027".
    static QString Date(std::int32_t day);
};

} // namespace knihy::ui
