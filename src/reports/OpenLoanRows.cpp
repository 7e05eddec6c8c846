// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenLoanRows.h"

#include "BookFingerprint.h"
#include "CatalogueFile.h"
#include "Cp1250Utf8.h"
#include "LendingLimits.h"
#include "LoanDesk.h"

#include <algorithm>

namespace knihy::lending {

// Joins each open loan with its book and its borrower into a row of display texts. RowOf builds
// one row, Of sorts the open loans by due day and converts them in that order, and Overdue keeps
// the front part of what Of returns. The desk and the catalogue are only read, and the rows hold
// their own texts.
OpenLoanRow OpenLoanRows::RowOf(const LoanDesk& desk, const catalogue::CatalogueFile& catalogue,
                                const Loan& loan, std::int32_t today)
{
    OpenLoanRow row;
    row.loan = loan.id;
    row.borrower = loan.borrower;
    row.lent = loan.lent;
    row.due = loan.due;
    // A loan due on day 100 is 3 days overdue on day 103 and not yet overdue on day 100 itself.
    row.overdue = loan.Open() && loan.due < today ? today - loan.due : 0;

    std::uint32_t fingerprint = 0;
    const std::uint32_t book = desk.BookOf(loan, &fingerprint);
    bool found = false;
    using catalogue::RecordStatus;
    // The live record is tried first, then replaced and deleted ones. The number alone is not
    // enough: a record counts only when its fingerprint equals the one BookOf gave for the loan.
    for (const RecordStatus status :
         {RecordStatus::Live, RecordStatus::Replaced, RecordStatus::Deleted}) {
        catalogue::RecordView record;
        if (catalogue.ViewRecordAs(book, status, record) &&
            BookFingerprint::Of(record) == fingerprint) {
            row.autor = exchange::Cp1250Utf8::Convert(record.autor);
            row.nazov = exchange::Cp1250Utf8::Convert(record.nazov);
            found = true;
            break;
        }
    }
    if (!found)
        row.nazov = LendingLimits::BookNotListed;

    const Borrower* borrower = desk.FindBorrower(loan.borrower);
    if (borrower == nullptr || borrower->forgotten || borrower->personal.name.empty()) {
        row.name = LendingLimits::AnonymousName;
    } else {
        row.name = borrower->personal.name;
        row.schoolClass = borrower->personal.schoolClass;
    }
    return row;
}

std::vector<OpenLoanRow> OpenLoanRows::Of(const LoanDesk& desk,
                                          const catalogue::CatalogueFile& catalogue,
                                          std::int32_t today)
{
    std::vector<Loan> open = desk.OpenLoans();
    // The earliest due day comes first, which puts overdue loans in front; the lending day and
    // then the id settle ties.
    std::sort(open.begin(), open.end(), [](const Loan& a, const Loan& b) {
        if (a.due != b.due)
            return a.due < b.due;
        if (a.lent != b.lent)
            return a.lent < b.lent;
        return a.id < b.id;
    });
    std::vector<OpenLoanRow> rows;
    rows.reserve(open.size());
    for (const Loan& loan : open)
        rows.push_back(RowOf(desk, catalogue, loan, today));
    return rows;
}

std::vector<OpenLoanRow> OpenLoanRows::Overdue(const LoanDesk& desk,
                                               const catalogue::CatalogueFile& catalogue,
                                               std::int32_t today)
{
    std::vector<OpenLoanRow> rows = Of(desk, catalogue, today);
    // Cutting from the first row that is not overdue relies on the order by due day: no later row
    // can be overdue for the same day.
    rows.erase(std::find_if(rows.begin(), rows.end(),
                            [](const OpenLoanRow& row) { return row.overdue == 0; }),
               rows.end());
    return rows;
}

} // namespace knihy::lending
