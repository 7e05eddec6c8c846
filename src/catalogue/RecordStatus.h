// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace knihy::catalogue {

// The status byte that starts every record's payload. Only a live record is
// listed as a book; a deleted or replaced one stays in the file, byte for
// byte, so that it can be brought back. Older versions of the program walk
// over any record whose status byte is not 0.
//
// A batch marker (BatchMarker) carries one of the last two: the books of a
// pending batch are not listed, those of a committed one are.
enum class RecordStatus : std::uint8_t
{
    Live = 0,
    Deleted = 1,       // the user deleted the book
    Replaced = 2,      // a correction of the book was appended after it
    BatchPending = 3,  // the batch after the marker is not yet all on the disk
    BatchCommitted = 4 // the batch after the marker is whole and durable
};

} // namespace knihy::catalogue
