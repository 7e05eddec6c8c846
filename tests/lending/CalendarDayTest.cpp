// SPDX-License-Identifier: GPL-3.0-or-later
// The dates the windows show and the day the program takes for today.
#include "CalendarDay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using knihy::lending::CalendarDay;

// Sets KNIHY_TODAY; an empty value takes it away.
void MoveToday(const char* value)
{
#ifdef _WIN32
    ASSERT_EQ(::_putenv_s("KNIHY_TODAY", value), 0);
#else
    ASSERT_EQ(*value == '\0' ? ::unsetenv("KNIHY_TODAY") : ::setenv("KNIHY_TODAY", value, 1), 0);
#endif
}

TEST(CalendarDay, ShowsDatesTheSlovakWayWithoutLeadingZeros)
{
    const struct
    {
        int year, month, day;
        const char* shown;
    } cases[] = {
        {2027, 1, 15, "15. 1. 2027"}, {2026, 12, 31, "31. 12. 2026"}, {2028, 2, 29, "29. 2. 2028"},
        {1970, 1, 1, "1. 1. 1970"},   {1969, 12, 31, "31. 12. 1969"}, {2026, 9, 1, "1. 9. 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarDay::ToSlovakText(CalendarDay::FromDate(c.year, c.month, c.day)),
                  c.shown);
}

TEST(CalendarDay, ReadsOnlyWholeIsoDatesThatExist)
{
    EXPECT_EQ(CalendarDay::FromIsoText("2027-01-15"), CalendarDay::FromDate(2027, 1, 15));
    EXPECT_EQ(CalendarDay::FromIsoText("2028-02-29"), CalendarDay::FromDate(2028, 2, 29));
    for (const char* refused :
         {"", "2027-1-15", "2027-01-15 ", "2027/01/15", "2027-02-29", "2027-13-01", "2027-00-10",
          "2027-04-31", "20x7-01-15", "-027-01-15", "2027-01-1x"})
        EXPECT_EQ(CalendarDay::FromIsoText(refused), std::nullopt) << refused;
}

TEST(CalendarDay, TodayIsMovedByTheEnvironmentAndOnlyByAValidDate)
{
    MoveToday("2027-03-04");
    EXPECT_EQ(CalendarDay::Today(), CalendarDay::FromDate(2027, 3, 4));
    // A date that does not exist is no date: the computer's own is taken.
    MoveToday("2027-02-30");
    EXPECT_EQ(CalendarDay::Today(), CalendarDay::Of(std::time(nullptr)));
    MoveToday("");
    EXPECT_EQ(CalendarDay::Today(), CalendarDay::Of(std::time(nullptr)));
}

} // namespace
