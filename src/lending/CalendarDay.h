// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace knihy::lending {

// A plain date as the loans file keeps it: the number of days since
// 1 January 1970 (negative before), with no time of day and no time zone.
// "Today" is the computer's local date; the operations that need it take it
// as a parameter, so that tests can move the clock.
class CalendarDay final
{
public:
    CalendarDay() = delete;

    // The day of a date of the proleptic Gregorian calendar; the fields are
    // not checked (31 February is 3 March).
    static std::int32_t FromDate(int year, int month, int day) noexcept;
    // The date of a day: year, month 1-12, day 1-31.
    static void ToDate(std::int32_t days, int& year, int& month, int& day) noexcept;
    // The local date at `time`.
    static std::int32_t Of(std::time_t time) noexcept;
    // The local date now; KNIHY_TODAY in the environment ("2027-01-15")
    // moves it, for checking what the program does on another day.
    static std::int32_t Today() noexcept;
    // The day of an ISO date "2027-01-15"; none for anything else.
    static std::optional<std::int32_t> FromIsoText(std::string_view text) noexcept;
    // The date the Slovak way, as every window shows it: "15. 1. 2027".
    static std::string ToSlovakText(std::int32_t days);
};

} // namespace knihy::lending
