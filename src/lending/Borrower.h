// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PersonalTexts.h"

#include <cstdint>

namespace knihy::lending {

// A borrower of the register as the events leave it.
struct Borrower
{
    std::uint32_t id = 0;
    // Empty once forgotten, or when the file holds the texts no more.
    PersonalTexts personal;
    bool forgotten = false;
    // Left the school: the class was the top year when the school year
    // moved on. Changing the class brings the borrower back.
    bool left = false;
    std::uint32_t openLoans = 0;
    std::uint32_t totalLoans = 0;
};

} // namespace knihy::lending
