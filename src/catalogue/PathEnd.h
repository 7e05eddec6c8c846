// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::catalogue {

// Where the scan's path through the records ends: the offset the next record
// goes to, and whether a record put there would be found again.
struct PathEnd
{
    std::uint64_t appendAt = 0;
    bool appendable = false;
    // Where the incomplete last record starts, when appendAt is past the end.
    std::uint64_t tail = 0;
    // The marker of a pending batch that would take in a record put at
    // appendAt (its span not known or past appendAt); 0 when none.
    std::uint64_t openBatch = 0;
};

} // namespace knihy::catalogue
