// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"

#include <cstdint>

namespace knihy::catalogue {

// The one encoder of a book's record, length word included, for the store's
// append and for the tools that write whole catalogues at once.
class RecordCodec final
{
public:
    RecordCodec() = delete;

    // Whether `book` can be stored as one record: Ok with its payload length
    // in `payload`, InvalidText for a text holding a 0 byte (which ends texts
    // in the file), or TooLarge for texts that do not fit one record.
    static AppendStatus Measure(const Kniha& book, std::uint32_t& payload) noexcept;

    // Writes the record of `book`, which Measure accepted, to `out`, which
    // has room for it, and returns its size: 4 + the payload length.
    static std::uint32_t Encode(const Kniha& book, unsigned char* out) noexcept;
};

} // namespace knihy::catalogue
