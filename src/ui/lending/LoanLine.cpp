// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LoanLine.h"

#include "CalendarDay.h"
#include "LendingLimits.h"
#include "LoanDesk.h"
#include "support/SlovakCount.h"

namespace knihy::ui {

// Turns a loan into the one line shown to the user, by joining the borrower's name and the due
// date from the two helpers below. The desk is only read, to look up the borrower by id.
QString LoanLine::Of(const lending::LoanDesk& desk, const lending::Loan& loan, std::int32_t today)
{
    QString line = QStringLiteral("Požičaná: ") + Borrower(desk, loan.borrower) +
                   QStringLiteral(", vrátiť do ") + Date(loan.due);
    // The due day itself is still in time: due on day 100, the loan gets no addition on day 100
    // and counts 3 days on day 103. The check also keeps the difference positive for the unsigned
    // cast.
    if (today > loan.due)
        line += QStringLiteral(", ") + SlovakCount::Of(static_cast<std::uint64_t>(today - loan.due),
                                                       "%1 deň po termíne", "%1 dni po termíne",
                                                       "%1 dní po termíne");
    return line;
}

QString LoanLine::Borrower(const lending::LoanDesk& desk, std::uint32_t borrower)
{
    const lending::Borrower* found = desk.FindBorrower(borrower);
    // An unknown id and an empty name are shown like a forgotten borrower, so the line is never
    // left without a name.
    if (found == nullptr || found->forgotten || found->personal.name.empty())
        return QString::fromUtf8(lending::LendingLimits::AnonymousName);
    QString name = QString::fromStdString(found->personal.name);
    if (!found->personal.schoolClass.empty())
        name += QStringLiteral(" (") + QString::fromStdString(found->personal.schoolClass) +
                QStringLiteral(")");
    return name;
}

QString LoanLine::Date(std::int32_t day)
{
    return QString::fromStdString(lending::CalendarDay::ToSlovakText(day));
}

} // namespace knihy::ui
