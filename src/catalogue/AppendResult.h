// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppendStatus.h"

#include <cstdint>
#include <system_error>

namespace knihy::catalogue {

// What an append did: how it ended, the offset of the record it wrote, and
// the system's reason when it could not write.
struct AppendResult
{
    AppendStatus status = AppendStatus::NotOpen;
    std::uint32_t offset = 0;
    // What the system said when it refused to write the bytes (WriteFailed):
    // errc::file_too_large under a file-size limit, errc::no_space_on_device
    // on a full disk; empty otherwise.
    std::error_code error = {};

    bool Ok() const noexcept { return status == AppendStatus::Ok; }
};

} // namespace knihy::catalogue
