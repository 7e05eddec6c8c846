// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"

#include <cstdint>

namespace knihy::index {

// How a correction of a book ended.
enum class CorrectionStatus
{
    Ok,           // the corrected book is stored and listed, the old one replaced
    Unchanged,    // the book would be stored as it is: nothing written
    Refused,      // the old book's record failed its check (`replace`): nothing written
    AppendFailed, // the corrected book could not be stored (`append`): nothing changed
    ReplaceFailed // the corrected book is stored and listed, but marking the old one
                  // replaced failed (`replace`): it stays listed unless the file holds
                  // it replaced after all
};

struct CorrectionResult
{
    CorrectionStatus status = CorrectionStatus::Refused;
    catalogue::AppendResult append;
    catalogue::StatusWriteResult replace;
    // Where the corrected book is listed; the old book's position when
    // nothing was stored, -1 for a position that named no book.
    std::int32_t position = -1;

    bool Ok() const noexcept { return status == CorrectionStatus::Ok; }
};

} // namespace knihy::index
