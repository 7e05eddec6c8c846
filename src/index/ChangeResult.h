// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"

#include <cstdint>

namespace knihy::index {

// How deleting or bringing back a book ended: the status write, and the
// position in the list to select afterwards (-1 for none). The index follows
// what the file holds even when the write reports a failure.
struct ChangeResult
{
    catalogue::StatusWriteResult write;
    std::int32_t position = -1;

    bool Ok() const noexcept { return write.Ok(); }
};

} // namespace knihy::index
