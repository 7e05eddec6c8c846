// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoanBytes.h"

#include "TestCatalogue.h"

namespace knihy::test {

// Bitwise CRC-32 with the reflected polynomial, lowest bit first; an empty text gives 0.
std::uint32_t LoanBytes::Crc(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could be sign-extended and flip the upper 24 bits
        // too.
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
    }
    return ~crc;
}

std::string LoanBytes::Header(std::uint32_t version)
{
    const std::string head = "VYPOZICK" + LE32(version);
    return head + LE32(Crc(head));
}

// Lays out length, CRC, body, then the block of personal texts, which is empty when there are
// none.
std::string LoanBytes::Event(std::uint8_t kind, std::uint32_t sequence,
                             const std::vector<std::uint32_t>& numbers,
                             const std::optional<Personal>& personal)
{
    std::string block;
    if (personal) {
        // Each size takes one byte, so a text must not pass 255 bytes.
        block += static_cast<char>(personal->name.size());
        block += static_cast<char>(personal->schoolClass.size());
        block += static_cast<char>(personal->note.size());
        block += '\0';
        block += personal->name + personal->schoolClass + personal->note;
        // The block's own CRC covers the sizes and the texts, as the event's CRC leaves the block
        // out.
        block += LE32(Crc(block));
    }
    std::string body;
    body += static_cast<char>(kind);
    body += '\0';
    // Low byte first: a block of 300 bytes gives 2C 01.
    body += static_cast<char>(block.size() & 0xFF);
    body += static_cast<char>(block.size() >> 8);
    body += LE32(sequence);
    for (const std::uint32_t number : numbers)
        body += LE32(number);
    // Counts the CRC's 4 bytes, the body and the block, but not itself: two numbers without a
    // block make 4 + 16 = 20.
    const std::string length = LE32(static_cast<std::uint32_t>(4 + body.size() + block.size()));
    return length + LE32(Crc(length + body)) + body + block;
}

std::string LoanBytes::Registered(std::uint32_t sequence, std::uint32_t borrower,
                                  const std::string& name, const std::string& schoolClass)
{
    return Event(1, sequence, {borrower}, Personal{name, schoolClass, ""});
}

// A negative day keeps its two's complement bits: -1 is written as FFFFFFFF.
std::string LoanBytes::Lent(std::uint32_t sequence, std::uint32_t borrower, std::uint32_t book,
                            std::int32_t day, std::int32_t due)
{
    return Event(
        3, sequence,
        {borrower, book, 0, static_cast<std::uint32_t>(day), static_cast<std::uint32_t>(due)});
}

std::string LoanBytes::Returned(std::uint32_t sequence, std::uint32_t loan, std::int32_t day)
{
    return Event(5, sequence, {loan, static_cast<std::uint32_t>(day)});
}

std::string LoanBytes::Batch(std::uint32_t sequence, const std::vector<std::string>& events)
{
    std::string bytes;
    for (const std::string& event : events)
        bytes += event;
    // The inner events follow the batch's own event, outside its length and CRC; only their count
    // and total bytes are covered.
    return Event(10, sequence,
                 {static_cast<std::uint32_t>(events.size()),
                  static_cast<std::uint32_t>(bytes.size())}) +
           bytes;
}

} // namespace knihy::test
