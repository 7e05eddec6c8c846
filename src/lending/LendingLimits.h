// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace knihy::lending {

// The limits of the loans file and its defaults, shared by the store, the
// window and the generator. Texts are counted in bytes of UTF-8.
class LendingLimits final
{
public:
    LendingLimits() = delete;

    static constexpr std::size_t Name = 100; // at least one byte
    static constexpr std::size_t SchoolClass = 20;
    static constexpr std::size_t Note = 200;

    // The loan period until the user sets another, and the range it may take.
    static constexpr std::int32_t DefaultPeriod = 30;
    static constexpr std::int32_t MaxPeriod = 366;

    // The year a class is in before its pupils leave the school: the
    // primary school's nine years.
    static constexpr int TopYear = 9;

    // What the window shows instead of a forgotten borrower's name.
    static constexpr const char* AnonymousName = "anonymný čitateľ";
    // What it shows for a loan whose book the catalogue does not list.
    static constexpr const char* BookNotListed = "kniha nie je v zozname";
};

} // namespace knihy::lending
