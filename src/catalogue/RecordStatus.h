// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::catalogue {

// The status byte that starts every record's payload. Only a live record is
// listed as a book; a deleted or replaced one stays in the file, byte for
// byte, so that it can be brought back. Older versions of the program walk
// over any record whose status byte is not 0.
enum class RecordStatus : std::uint8_t
{
    Live = 0,
    Deleted = 1, // the user deleted the book
    Replaced = 2 // a correction of the book was appended after it
};

} // namespace knihy::catalogue
