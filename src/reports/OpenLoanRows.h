// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenLoanRow.h"

#include <cstdint>
#include <vector>

namespace knihy::catalogue {
class CatalogueFile;
}

namespace knihy::lending {

class LoanDesk;
struct Loan;

// The open loans with their books' and borrowers' texts.
class OpenLoanRows final
{
public:
    OpenLoanRows() = delete;

    // Every open loan on `today`, overdue first, then by the due day (the
    // same order, as a loan is overdue exactly when its due day has passed),
    // then by the loan day and the order the loans were made.
    static std::vector<OpenLoanRow>
    Of(const LoanDesk& desk, const catalogue::CatalogueFile& catalogue, std::int32_t today);
    // Only the overdue ones, in the same order.
    static std::vector<OpenLoanRow>
    Overdue(const LoanDesk& desk, const catalogue::CatalogueFile& catalogue, std::int32_t today);
    // The loan's row (returned or not), its overdue days counted on `today`.
    static OpenLoanRow RowOf(const LoanDesk& desk, const catalogue::CatalogueFile& catalogue,
                             const Loan& loan, std::int32_t today);
};

} // namespace knihy::lending
