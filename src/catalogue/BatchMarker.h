// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordStatus.h"

#include <cstdint>

namespace knihy::catalogue {

// The record that starts a batch of books appended at once: whether the
// batch is committed, and its span, the bytes from the marker's length word
// to the end of the batch's last record; 0 while it is not known.
struct BatchMarker
{
    RecordStatus status = RecordStatus::BatchPending;
    std::uint32_t span = 0;
};

} // namespace knihy::catalogue
