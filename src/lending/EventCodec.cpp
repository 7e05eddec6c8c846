// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventCodec.h"

#include "Crc32.h"
#include "LendingLimits.h"

#include <algorithm>
#include <cstring>

namespace knihy::lending {
namespace {

// Turns a loan event into the bytes of its stored record and back, and decides which texts may be
// stored. Encode and Decode mirror each other: both take the count of numbers from Numbers and the
// order of the slots from Gather and Scatter, so a change to one of these has to be made in all.
// Encode appends to the caller's buffer and fills in the record's check last. Decode goes from
// bounds to check to layout, and hands over an event only when all of them hold. Nothing is kept
// between calls.
void PutWord(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Overwrites four bytes that already exist, low byte first: 0x01020304 becomes 04 03 02 01. Encode
// needs it for the check, which is known only after the bytes behind it are written.
void SetWord(unsigned char* at, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The kind's numbers in the order they are stored.
void Gather(const LoanEvent& event, std::uint32_t (&numbers)[5]) noexcept
{
    // Days are signed. The cast keeps their bits and Scatter casts them back, so day -1 is stored
    // as FFFFFFFF and read as -1.
    const auto day = static_cast<std::uint32_t>(event.day);
    const auto due = static_cast<std::uint32_t>(event.due);
    // Each case fills exactly the first Numbers(kind) slots, because Encode stores only that many.
    // The other slots keep what the caller put there.
    switch (event.kind) {
    case EventKind::BorrowerRegistered:
    case EventKind::BorrowerChanged:
    case EventKind::BorrowerForgotten:
        numbers[0] = event.borrower;
        break;
    case EventKind::BookLent:
        numbers[0] = event.borrower;
        numbers[1] = event.book;
        numbers[2] = event.fingerprint;
        numbers[3] = day;
        numbers[4] = due;
        break;
    case EventKind::DueExtended:
        numbers[0] = event.loan;
        numbers[1] = due;
        break;
    case EventKind::BookReturned:
        numbers[0] = event.loan;
        numbers[1] = day;
        break;
    case EventKind::PeriodChanged:
    case EventKind::YearAdvanced:
        numbers[0] = event.count;
        break;
    case EventKind::BookMoved:
        numbers[0] = event.from;
        numbers[1] = event.book;
        numbers[2] = event.fingerprint;
        break;
    case EventKind::BatchBegun:
        numbers[0] = event.count;
        numbers[1] = event.span;
        break;
    }
}

// The inverse of Gather, slot for slot. Fields the kind does not store are left alone, so they
// keep the defaults of the fresh event that Decode passes in.
void Scatter(const std::uint32_t (&numbers)[5], LoanEvent& event) noexcept
{
    switch (event.kind) {
    case EventKind::BorrowerRegistered:
    case EventKind::BorrowerChanged:
    case EventKind::BorrowerForgotten:
        event.borrower = numbers[0];
        break;
    case EventKind::BookLent:
        event.borrower = numbers[0];
        event.book = numbers[1];
        event.fingerprint = numbers[2];
        event.day = static_cast<std::int32_t>(numbers[3]);
        event.due = static_cast<std::int32_t>(numbers[4]);
        break;
    case EventKind::DueExtended:
        event.loan = numbers[0];
        event.due = static_cast<std::int32_t>(numbers[1]);
        break;
    case EventKind::BookReturned:
        event.loan = numbers[0];
        event.day = static_cast<std::int32_t>(numbers[1]);
        break;
    case EventKind::PeriodChanged:
    case EventKind::YearAdvanced:
        event.count = numbers[0];
        break;
    case EventKind::BookMoved:
        event.from = numbers[0];
        event.book = numbers[1];
        event.fingerprint = numbers[2];
        break;
    case EventKind::BatchBegun:
        event.count = numbers[0];
        event.span = numbers[1];
        break;
    }
}

// Decodes a personal block of `size` bytes; false when it holds no texts
// (erased, or its check fails).
bool DecodePersonal(const unsigned char* block, std::uint32_t size, PersonalTexts& personal)
{
    // The smallest block is 8 bytes: the head, three empty texts and the check. Testing the size
    // first also guards the read of block[3].
    if (size < EventCodec::PersonalHead + 4 || block[3] != 0)
        return false;
    const std::uint32_t name = block[0];
    const std::uint32_t schoolClass = block[1];
    const std::uint32_t note = block[2];
    // The lengths have to fill the block exactly, which keeps the reads below inside it. Texts of
    // 5, 3 and 0 bytes need 4 + 8 + 4 = 16. An erased block of 16 bytes gives lengths of zero, so
    // 8, and stops here.
    if (EventCodec::PersonalHead + name + schoolClass + note + 4 != size)
        return false;
    if (Crc32::Of(block, size - 4) != EventCodec::Word(block + size - 4))
        return false;
    const auto* text = reinterpret_cast<const char*>(block + EventCodec::PersonalHead);
    // The texts are assigned only after every test, so a false return leaves `personal` as it was.
    personal.name.assign(text, name);
    personal.schoolClass.assign(text + name, schoolClass);
    personal.note.assign(text + name + schoolClass, note);
    return true;
}

} // namespace

std::uint32_t EventCodec::Word(const unsigned char* bytes) noexcept
{
    // Each byte is widened before its shift, since a plain byte would become a signed int and 0x80
    // << 24 does not fit in one. Reading by bytes also lets a record start at any address.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Decode casts a raw byte to EventKind, so values without a case do reach the -1 at the end. A
// count may not exceed 5, the size of the arrays in Encode and Decode.
int EventCodec::Numbers(EventKind kind) noexcept
{
    switch (kind) {
    case EventKind::BorrowerRegistered:
    case EventKind::BorrowerChanged:
    case EventKind::BorrowerForgotten:
    case EventKind::PeriodChanged:
    case EventKind::YearAdvanced:
        return 1;
    case EventKind::DueExtended:
    case EventKind::BookReturned:
    case EventKind::BatchBegun:
        return 2;
    case EventKind::BookMoved:
        return 3;
    case EventKind::BookLent:
        return 5;
    }
    return -1;
}

bool EventCodec::HasPersonal(EventKind kind) noexcept
{
    return kind == EventKind::BorrowerRegistered || kind == EventKind::BorrowerChanged;
}

bool EventCodec::ValidText(std::string_view text, std::size_t limit, bool required) noexcept
{
    // The limit counts bytes, not letters: "á" uses two. An empty text that is not required
    // passes, as the loop has nothing to refuse.
    if (text.size() > limit || (required && text.empty()))
        return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x20 || lead == 0x7F)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t point = 0;
        // C0 and C1 could only start overlong forms of ASCII, 80 to BF are continuation bytes
        // without a lead, and F5 upwards lies beyond Unicode; these end in the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            point = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            point = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            point = lead & 0x07U;
        } else {
            return false;
        }
        // The bytes left, the lead included, must outnumber the continuation bytes. A C3 as the
        // last byte gives 1 <= 1 and is refused before anything past the end is read.
        if (text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U)
                return false;
            // Each continuation byte adds six bits: C3 A1 starts with 3 and becomes 3 << 6 | 0x21
            // = 0xE1, "á".
            point = point << 6 | (next & 0x3FU);
        }
        // Overlong forms, surrogates, beyond U+10FFFF, C1 controls.
        if ((extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000) ||
            (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF ||
            (point >= 0x80 && point < 0xA0))
            return false;
        i += extra + 1;
    }
    return true;
}

bool EventCodec::ValidPersonal(const PersonalTexts& personal) noexcept
{
    // The limits of 100, 20 and 200 bytes let each length fit the single byte Encode gives it. The
    // largest block is 4 + 320 + 4 = 328 bytes and its record's length word 344, below MaxLength.
    return ValidText(personal.name, LendingLimits::Name, true) &&
           ValidText(personal.schoolClass, LendingLimits::SchoolClass, false) &&
           ValidText(personal.note, LendingLimits::Note, false);
}

void EventCodec::Encode(const LoanEvent& event, std::vector<unsigned char>& out)
{
    // Kept as an offset, not a pointer: `out` may already hold other records, and it may move as
    // it grows.
    const std::size_t start = out.size();
    const int numbers = Numbers(event.kind);
    std::uint32_t personal = 0;
    if (HasPersonal(event.kind)) {
        // With texts of 5, 3 and 0 bytes the block is 4 + 8 + 4 = 16, the length word 12 + 4 + 16
        // = 32, and the whole record 36 bytes.
        personal = PersonalHead +
                   static_cast<std::uint32_t>(event.personal.name.size() +
                                              event.personal.schoolClass.size() +
                                              event.personal.note.size()) +
                   4;
    }
    const std::uint32_t length = MinLength + 4 * static_cast<std::uint32_t>(numbers) + personal;
    PutWord(out, length);
    PutWord(out, 0); // the check, filled in below
    out.push_back(static_cast<unsigned char>(event.kind));
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(personal & 0xFFU));
    out.push_back(static_cast<unsigned char>(personal >> 8));
    PutWord(out, event.sequence);
    std::uint32_t values[5] = {};
    Gather(event, values);
    for (int i = 0; i < numbers; ++i)
        PutWord(out, values[i]);
    // The record's check ends here, so this is taken before the personal block is appended.
    const std::size_t checked = out.size();
    if (personal != 0) {
        const std::size_t block = out.size();
        out.push_back(static_cast<unsigned char>(event.personal.name.size()));
        out.push_back(static_cast<unsigned char>(event.personal.schoolClass.size()));
        out.push_back(static_cast<unsigned char>(event.personal.note.size()));
        out.push_back(0);
        for (const std::string* text :
             {&event.personal.name, &event.personal.schoolClass, &event.personal.note})
            out.insert(out.end(), text->begin(), text->end());
        PutWord(out, Crc32::Of(out.data() + block, out.size() - block));
    }
    // The pointer is taken after the last append, because any append may move the buffer.
    unsigned char* record = out.data() + start;
    // The first CRC is passed on as the start of the second, so the check covers the length word
    // and everything from byte 8 but skips its own four bytes.
    const std::uint32_t crc = Crc32::Of(record + 8, checked - start - 8, Crc32::Of(record, 4));
    SetWord(record + 4, crc);
}

EventCodec::Outcome EventCodec::Decode(const unsigned char* bytes, std::size_t available,
                                       LoanEvent& event, std::uint32_t& size,
                                       std::uint32_t& personal, bool strict)
{
    // The fixed part is 16 bytes. It has to be readable before the fields at 8 to 12 are touched.
    if (available < 4 + MinLength)
        return Outcome::Damaged;
    const std::uint32_t length = Word(bytes);
    if (length < MinLength || length > MaxLength || length + std::size_t{4} > available)
        return Outcome::Damaged;
    const std::uint32_t personalSize = bytes[10] | std::uint32_t{bytes[11]} << 8;
    // The block's size is needed to know what the check covers, so it is used before it is
    // verified. This bound keeps checkedEnd at 16 or more, and the subtraction of 8 below cannot
    // wrap.
    if (personalSize > length - MinLength)
        return Outcome::Damaged;
    const std::uint32_t checkedEnd = 4 + length - personalSize;
    if (Crc32::Of(bytes + 8, checkedEnd - 8, Crc32::Of(bytes, 4)) != Word(bytes + 4))
        return Outcome::Damaged;

    // A whole record that this program wrote, or a later one.
    const auto kind = static_cast<EventKind>(bytes[8]);
    const int numbers = Numbers(kind);
    // The check held, so a mismatch here means another layout, not damage. The exact length also
    // keeps the reads of the numbers below inside the checked bytes.
    if (numbers < 0 || bytes[9] != 0 || (personalSize != 0) != HasPersonal(kind) ||
        length != MinLength + 4 * static_cast<std::uint32_t>(numbers) + personalSize)
        return Outcome::Unknown;

    // Decoding into a local leaves the caller's event and size untouched unless the outcome is Ok.
    // `personal` is set earlier, so it counts only on Ok.
    LoanEvent decoded;
    decoded.kind = kind;
    decoded.sequence = Word(bytes + 12);
    std::uint32_t values[5] = {};
    for (int i = 0; i < numbers; ++i)
        values[i] = Word(bytes + 16 + 4 * i);
    Scatter(values, decoded);
    personal = 0;
    if (personalSize != 0) {
        personal = checkedEnd;
        decoded.erased = !DecodePersonal(bytes + checkedEnd, personalSize, decoded.personal);
        if (decoded.erased)
            decoded.personal = {};
        const unsigned char* block = bytes + checkedEnd;
        // Blank asks for more than erased: a half-finished erase is erased but not blank, which
        // tells LoanDesk to erase that block again.
        decoded.blank =
            std::all_of(block, block + personalSize, [](unsigned char byte) { return byte == 0; });
        if (strict && decoded.erased && !decoded.blank)
            return Outcome::Damaged;
    }
    event = std::move(decoded);
    size = 4 + length;
    return Outcome::Ok;
}

} // namespace knihy::lending
