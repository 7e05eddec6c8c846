// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportDate.h"

#include "CalendarDay.h"

#include <cstdio>

namespace knihy::lending {

std::string ReportDate::Slovak(std::int32_t day)
{
    return CalendarDay::ToSlovakText(day);
}

std::string ReportDate::Iso(std::int32_t day)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    CalendarDay::ToDate(day, year, month, dayOfMonth);
    char text[32];
    // The zero padding gives each part a fixed width, so dates with four-digit years sort as text
    // in calendar order. snprintf cuts the text rather than overrun the array.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, dayOfMonth);
    return text;
}

} // namespace knihy::lending
