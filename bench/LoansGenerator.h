// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace knihy::bench {

// Makes up a loans file for a catalogue, for benchmarks and tests: a school's
// register of borrowers (Slovak names in UTF-8, classes 1.A to 9.D and the
// teachers), then loans, returns and extensions over the days of a few school
// years, and some borrowers forgotten (their texts erased, as the program
// leaves them). The events depend only on the seed and the books.
class LoansGenerator final
{
public:
    // A book of the catalogue as a loan names it.
    struct Book
    {
        std::uint32_t offset = 0;
        std::uint32_t fingerprint = 0;
    };

    explicit LoansGenerator(std::uint64_t seed) : state_(seed * 2654435761U + 1) {}

    // The whole file: the header, `borrowers` registrations, then events up
    // to `events` in all, lending `books`.
    std::vector<unsigned char> Make(const std::vector<Book>& books, std::uint32_t borrowers,
                                    std::uint32_t events);

private:
    std::uint64_t Random() noexcept;
    std::uint32_t Below(std::uint32_t bound) noexcept;

    std::uint64_t state_;
};

} // namespace knihy::bench
