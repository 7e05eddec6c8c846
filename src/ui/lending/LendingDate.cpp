// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LendingDate.h"

#include <QDateEdit>

namespace knihy::ui {
namespace {

// The Julian day of 1 January 1970, day 0 of the loans.
constexpr qint64 JulianEpoch = 2440588;

} // namespace

QDate LendingDate::ToDate(std::int32_t day)
{
    // Day 0 gives 1 January 1970, and -1 gives 31 December 1969.
    return QDate::fromJulianDay(JulianEpoch + day);
}

std::int32_t LendingDate::FromDate(const QDate& date)
{
    // The inverse of ToDate: 2 January 1970 is Julian day 2440589, so it gives 1. The date must be
    // valid.
    return static_cast<std::int32_t>(date.toJulianDay() - JulianEpoch);
}

QDateEdit* LendingDate::NewEdit(QWidget* parent, const char* name, std::int32_t day)
{
    // The parent owns and deletes the field.
    auto* edit = new QDateEdit(ToDate(day), parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setDisplayFormat(QStringLiteral("d. M. yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace knihy::ui
