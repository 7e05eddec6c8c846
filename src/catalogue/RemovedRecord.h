// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordStatus.h"

#include <cstdint>

namespace knihy::catalogue {

// A whole record that holds a book but is not listed: where it is and why.
struct RemovedRecord
{
    std::uint32_t offset = 0;
    RecordStatus status = RecordStatus::Deleted;

    bool operator==(const RemovedRecord&) const = default;
};

} // namespace knihy::catalogue
