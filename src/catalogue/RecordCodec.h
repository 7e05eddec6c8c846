// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BatchMarker.h"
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

    // Writes a batch marker, length word included (4 + MarkerPayload bytes),
    // to `out`: its status byte, its span twice, the second time with every
    // bit flipped, and the magic "DAVKA", which ends it so that the 0xFF bytes
    // completing a torn record never make a marker.
    static void EncodeMarker(const BatchMarker& marker, unsigned char* out) noexcept;

    // Writes the SpanBytes bytes of a marker's span, at the marker's offset +
    // SpanAt, to `out`.
    static void EncodeSpan(std::uint32_t span, unsigned char* out) noexcept;

    // Decodes a payload as a batch marker: false unless it has the marker's
    // length, a batch status and the magic. A span whose two copies disagree
    // (a write of them torn) is read as 0, not known.
    static bool DecodeMarker(const unsigned char* payload, std::uint32_t length,
                             BatchMarker& out) noexcept;

    // Where in a marker's record, length word included, its status byte and span are.
    static constexpr std::uint32_t StatusAt = 4;
    static constexpr std::uint32_t SpanAt = 5;
    static constexpr std::uint32_t SpanBytes = 8;

    // A little-endian 32-bit word: a record's length, or a number in it.
    static std::uint32_t LengthWord(const unsigned char* bytes) noexcept
    {
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
    }
};

} // namespace knihy::catalogue
