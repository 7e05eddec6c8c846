// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoanEvent.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace knihy::lending {

// The one encoder and decoder of an event of the loans file. A record is
//
//   0  u32 length: the bytes after this word
//   4  u32 check: CRC-32 of the length word and of the bytes from 8 up to
//      the personal block
//   8  u8  kind, u8 0, u16 size of the personal block (0 when the kind has none)
//   12 u32 sequence
//   16 the kind's numbers, 4 bytes each (see Numbers)
//   .. the personal block: u8 name, class and note lengths, u8 0, the
//      three texts, then u32 CRC-32 of the block's bytes before it
//
// all little-endian. The personal block has a check of its own so that it
// can be erased in place (overwritten with zeros) without touching the
// record's check: a block of zeros is erased, and so is one whose check
// fails (an erase cut short), never a damaged record.
class EventCodec final
{
public:
    EventCodec() = delete;

    static constexpr std::uint32_t MinLength = 12;
    // No record this program writes is longer; a longer length word is damage.
    static constexpr std::uint32_t MaxLength = 508;
    static constexpr std::uint32_t PersonalHead = 4;

    enum class Outcome
    {
        Ok,
        Damaged, // no whole record with a valid check at these bytes
        Unknown  // a valid check, but a kind or layout of a later version
    };

    // The numbers after the sequence that `kind` stores, or -1 for a kind
    // this program does not know.
    static int Numbers(EventKind kind) noexcept;
    static bool HasPersonal(EventKind kind) noexcept;

    // Whether `text` may be stored: UTF-8 without control characters, at
    // most `limit` bytes, and not empty when `required`.
    static bool ValidText(std::string_view text, std::size_t limit, bool required) noexcept;
    static bool ValidPersonal(const PersonalTexts& personal) noexcept;

    // Appends the record of `event` to `out`, length word included. The
    // texts must be valid (ValidPersonal); the sequence is taken as given.
    static void Encode(const LoanEvent& event, std::vector<unsigned char>& out);

    // Decodes the record at `bytes`, of which `available` can be read.
    // On Ok, `size` is the record's bytes (length word included) and
    // `personal` the offset of its personal block in it (0 when none).
    // `strict` takes a personal block whose check fails as damage unless it
    // is all zeros: for a record found past damaged bytes, which may have
    // been cut short and completed by later appends (the check of the
    // record leaves the personal block out).
    static Outcome Decode(const unsigned char* bytes, std::size_t available, LoanEvent& event,
                          std::uint32_t& size, std::uint32_t& personal, bool strict = false);

    static std::uint32_t Word(const unsigned char* bytes) noexcept;
};

} // namespace knihy::lending
