// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace knihy::lending {

// A CalendarDay as the loans' windows and pages show it.
class ReportDate final
{
public:
    ReportDate() = delete;

    // The Slovak way: "15. 1. 2027" (CalendarDay::ToSlovakText, as the
    // windows show it).
    static std::string Slovak(std::int32_t day);
    // "2027-01-15".
    static std::string Iso(std::int32_t day);
};

} // namespace knihy::lending
