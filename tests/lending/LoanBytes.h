// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knihy::test {

// The loans file's bytes written here by hand, apart from the code under
// test: a header and events, for the crafted files of the tests.
class LoanBytes final
{
public:
    LoanBytes() = delete;

    struct Personal
    {
        std::string name;
        std::string schoolClass;
        std::string note;
    };

    // CRC-32 computed bit by bit.
    static std::uint32_t Crc(const std::string& bytes);
    static std::string Header(std::uint32_t version = 1);
    // An event: kind, sequence, the kind's numbers and, for the kinds with
    // them, the personal texts.
    static std::string Event(std::uint8_t kind, std::uint32_t sequence,
                             const std::vector<std::uint32_t>& numbers,
                             const std::optional<Personal>& personal = std::nullopt);
    static std::string Registered(std::uint32_t sequence, std::uint32_t borrower,
                                  const std::string& name, const std::string& schoolClass = "1.A");
    static std::string Lent(std::uint32_t sequence, std::uint32_t borrower, std::uint32_t book,
                            std::int32_t day, std::int32_t due);
    static std::string Returned(std::uint32_t sequence, std::uint32_t loan, std::int32_t day);
    // The marker of a batch (kind 10: its count of events and their bytes)
    // with sequence `sequence`, then `events`.
    static std::string Batch(std::uint32_t sequence, const std::vector<std::string>& events);
};

} // namespace knihy::test
