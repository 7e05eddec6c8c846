// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarDay.h"

#include "LocalTime.h"

#include <cstdlib>

namespace knihy::lending {

// Howard Hinnant's days_from_civil and civil_from_days: eras of 400 years,
// each starting on 1 March so that the leap day ends a year.
std::int32_t CalendarDay::FromDate(int year, int month, int day) noexcept
{
    // January and February count to the year before, as its months 10 and 11 from March.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates towards zero, so a negative year is first shifted by 399 to round down:
    // year -1 falls in era -1 as its year 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
    // so on.
    const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970. For 15 January 2027,
    // era 5, yoe 26 and doy 320 give doe 9816 and the result 20833.
    return static_cast<std::int32_t>(era * 146097 + doe - 719468);
}

void CalendarDay::ToDate(std::int32_t days, int& year, int& month, int& day) noexcept
{
    const std::int64_t z = static_cast<std::int64_t>(days) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so that the last day of a leap year does not spill
    // into the next one.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of FromDate: day 320 gives mp 10, which 306 days precede, hence 15
    // January.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int32_t CalendarDay::Of(std::time_t time) noexcept
{
    const std::tm local = platform::LocalTime(time);
    // std::tm counts years from 1900 and months from 0.
    return FromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int32_t CalendarDay::Today() noexcept
{
    // A value that FromIsoText rejects is ignored, and the clock decides.
    if (const char* moved = std::getenv("KNIHY_TODAY"))
        if (const auto day = FromIsoText(moved))
            return *day;
    return Of(std::time(nullptr));
}

std::optional<std::int32_t> CalendarDay::FromIsoText(std::string_view text) noexcept
{
    // Exactly "YYYY-MM-DD", a date that exists.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f)
        for (std::size_t i = 0; i < lengths[f]; ++i) {
            const char c = text[starts[f] + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    const std::int32_t day = FromDate(fields[0], fields[1], fields[2]);
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    // FromDate carries impossible fields over into another date, so converting back exposes them:
    // "2027-02-31" comes back as 3 March and is refused.
    ToDate(day, year, month, dayOfMonth);
    if (year != fields[0] || month != fields[1] || dayOfMonth != fields[2])
        return std::nullopt;
    return day;
}

std::string CalendarDay::ToSlovakText(std::int32_t days)
{
    int year = 0;
    int month = 0;
    int day = 0;
    ToDate(days, year, month, day);
    return std::to_string(day) + ". " + std::to_string(month) + ". " + std::to_string(year);
}

} // namespace knihy::lending
