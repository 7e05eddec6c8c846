// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "Kniha.h"
#include "RecordStatus.h"

#include <cstdint>

namespace knihy::catalogue {

// The one encoder and decoder of a book's record: the encoder, length word
// included, for the store's append and for the tools that write whole
// catalogues at once; the decoder for every read of the store, so the scan,
// ReadRecord and ViewRecord all agree on which records hold a book.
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

    // Decodes a payload into views of its bytes, with the codes clamped as a
    // book's setters clamp them: false, with `out` as it was, unless its
    // status byte is `status` (a live book unless told otherwise) and its
    // fields fill it exactly, as every record this program writes does.
    static bool Decode(const unsigned char* payload, std::uint32_t length, RecordView& out,
                       RecordStatus status = RecordStatus::Live) noexcept;

    // A little-endian 32-bit word: a record's length, or a number in it.
    static std::uint32_t LengthWord(const unsigned char* bytes) noexcept
    {
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
    }
};

} // namespace knihy::catalogue
