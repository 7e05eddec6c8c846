// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"

#include <cstdint>

namespace knihy::lending {

// A short fingerprint of a book's record: the CRC-32 of its fields as the
// catalogue stores them, its status byte left out (it changes when the book
// is deleted, replaced or brought back). A loan keeps it beside the record's
// offset, so that a loans file paired with another catalogue is noticed.
class BookFingerprint final
{
public:
    BookFingerprint() = delete;

    static std::uint32_t Of(const catalogue::RecordView& record) noexcept;
};

} // namespace knihy::lending
