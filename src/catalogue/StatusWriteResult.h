// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordStatus.h"
#include "StatusWriteStatus.h"

#include <cstdint>
#include <optional>

namespace knihy::catalogue {

// What a write of a record's status byte did, and what the file holds there now.
struct StatusWriteResult
{
    StatusWriteStatus status = StatusWriteStatus::NotOpen;
    // The status byte the file holds at the record after the call, read back
    // from the file after a failure; empty when nothing was written or the
    // byte could not be read back.
    std::optional<std::uint8_t> held;

    bool Ok() const noexcept { return status == StatusWriteStatus::Ok; }
    // True when the file now holds `status` at the record, whatever the outcome.
    bool Holds(RecordStatus status) const noexcept
    {
        return held && *held == static_cast<std::uint8_t>(status);
    }
};

} // namespace knihy::catalogue
