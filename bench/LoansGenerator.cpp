// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoansGenerator.h"

#include "Crc32.h"
#include "EventCodec.h"
#include "LoanFile.h"

#include <array>
#include <cstring>

namespace knihy::bench {
namespace {

using lending::EventCodec;
using lending::EventKind;
using lending::LoanEvent;

// Builds a loans file in memory as one growing buffer: a header, the registrations, one change of
// the loan period, then a random mix of loans, returns, extensions and forgotten borrowers. The
// number of events written so far drives the whole run: it numbers the events, moves the calendar
// on and ends the loops. All choices draw from one generator state that is never reset, so an
// added or moved draw changes what follows it, and a second Make on the same object gives a
// different file.
const std::array<const char*, 16> FirstNames = {
    "Ján",   "Mária",  "Peter", "Zuzana", "Tomáš",  "Katarína", "Jakub",   "Lucia",
    "Matúš", "Simona", "Šimon", "Nina",   "Samuel", "Ema",      "Ľubomír", "Žofia"};
const std::array<const char*, 16> Surnames = {
    "Novák",  "Kováč", "Horváth", "Varga",  "Tóth",   "Nagy",  "Baláž",  "Szabó",
    "Molnár", "Lukáč", "Mikuš",   "Kučera", "Ďurica", "Šimko", "Čierny", "Žiak"};
const std::array<const char*, 4> Letters = {"A", "B", "C", "D"};

} // namespace

std::uint64_t LoansGenerator::Random() noexcept
{
    // splitmix64: the same numbers on every compiler and library.
    state_ += 0x9E3779B97F4A7C15ULL;
    // Only the stepped counter is kept and the mixing works on a copy. The step is odd, so the
    // state takes all 2^64 values before it repeats.
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t LoansGenerator::Below(std::uint32_t bound) noexcept
{
    // The result lies in 0 to bound - 1. A bound of 0 gives 0 without a draw, which also avoids a
    // division by zero.
    return bound == 0 ? 0 : static_cast<std::uint32_t>(Random() % bound);
}

std::vector<unsigned char> LoansGenerator::Make(const std::vector<Book>& books,
                                                std::uint32_t borrowers, std::uint32_t events)
{
    std::vector<unsigned char> out;
    const auto header = std::string(lending::LoanFile::Magic.data(), 8);
    {
        // The header as LoanFile writes it: the magic, the version, its check.
        std::vector<unsigned char> head(header.begin(), header.end());
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<unsigned char>(lending::LoanFile::Version >> (8 * i)));
        // The check covers the magic and the version, so it is taken before its own four bytes are
        // added, low byte first.
        const std::uint32_t crc = lending::Crc32::Of(head.data(), head.size());
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<unsigned char>(crc >> (8 * i)));
        out = head;
    }
    std::uint32_t sequence = 0;
    // Numbers start at 1. The event is taken by reference so that the caller can read its number
    // afterwards; the result is where its bytes begin in the file.
    const auto append = [&](LoanEvent& event) {
        event.sequence = ++sequence;
        const std::size_t at = out.size();
        EventCodec::Encode(event, out);
        return at;
    };

    std::vector<std::size_t> registered; // each borrower's event, for erasing
    // One entry more than there are borrowers, since their numbers start at 1 and index directly.
    std::vector<std::uint32_t> openOf(borrowers + 1, 0);
    std::vector<bool> forgotten(borrowers + 1, false);
    for (std::uint32_t id = 1; id <= borrowers && sequence < events; ++id) {
        LoanEvent event;
        event.kind = EventKind::BorrowerRegistered;
        event.borrower = id;
        event.personal.name = std::string(FirstNames[Below(FirstNames.size())]) + " " +
                              Surnames[Below(Surnames.size())];
        event.personal.schoolClass =
            id % 25 == 0 ? "učitelia"
                         : std::to_string(1 + Below(9)) + "." + Letters[Below(Letters.size())];
        if (Below(10) == 0)
            event.personal.note = "rodičia: 0900 " + std::to_string(100000 + Below(900000));
        registered.push_back(append(event));
    }
    if (sequence < events) {
        LoanEvent period;
        period.kind = EventKind::PeriodChanged;
        period.count = 21;
        append(period);
    }

    // The loans: about one in ten books is out at a time.
    struct Open
    {
        std::uint32_t loan;
        std::uint32_t book;
        std::uint32_t borrower;
        std::int32_t due;
    };
    std::vector<Open> open;
    std::vector<bool> lent(books.size(), false);
    // With 1000 books at most 101 are out at once; the added 1 lets a catalogue of under ten books
    // lend too.
    const std::size_t target = books.size() / 10 + 1;
    const std::int32_t firstDay = 19967; // 1 September 2024
    // A rejected draw writes nothing and is simply tried again. It cannot go on for good: the
    // target never exceeds the number of books, and a borrower with an open loan is never
    // forgotten, so a free book and a borrower remain.
    while (sequence < events && !books.empty() && borrowers > 0) {
        const std::int32_t today = firstDay + static_cast<std::int32_t>(sequence / 300);
        const std::uint32_t dice = Below(100);
        LoanEvent event;
        // Below the target the odds are 55 lend, 35 return, 8 extend, 2 forget; at the target, 0
        // to 89 all return.
        if (open.empty() || (open.size() < target && dice < 55)) {
            const std::uint32_t book = Below(static_cast<std::uint32_t>(books.size()));
            const std::uint32_t borrower = 1 + Below(borrowers);
            if (lent[book] || forgotten[borrower])
                continue;
            event.kind = EventKind::BookLent;
            event.borrower = borrower;
            event.book = books[book].offset;
            event.fingerprint = books[book].fingerprint;
            event.day = today;
            event.due = today + 21;
            append(event);
            lent[book] = true;
            ++openOf[borrower];
            // The lending event's own number names the loan in later events, so this must follow
            // the append.
            open.push_back({event.sequence, book, borrower, event.due});
        } else if (dice < 90) {
            const std::uint32_t k = Below(static_cast<std::uint32_t>(open.size()));
            event.kind = EventKind::BookReturned;
            event.loan = open[k].loan;
            event.day = today;
            append(event);
            lent[open[k].book] = false;
            --openOf[open[k].borrower];
            // The last loan fills the gap, as order does not matter here; the book and borrower
            // were read just before.
            open[k] = open.back();
            open.pop_back();
        } else if (dice < 98) {
            Open& loan = open[Below(static_cast<std::uint32_t>(open.size()))];
            event.kind = EventKind::DueExtended;
            event.loan = loan.loan;
            // Extensions add up: two of them make a loan due 21 + 14 + 14 = 49 days after lending.
            loan.due += 14;
            event.due = loan.due;
            append(event);
        } else {
            // A pupil without a book leaves and is forgotten: the intent,
            // then the texts of the registration erased, as Forget leaves them.
            const std::uint32_t borrower = 1 + Below(borrowers);
            if (forgotten[borrower] || openOf[borrower] != 0)
                continue;
            event.kind = EventKind::BorrowerForgotten;
            event.borrower = borrower;
            append(event);
            forgotten[borrower] = true;
            const std::size_t at = registered[borrower - 1];
            const std::uint32_t length = EventCodec::Word(out.data() + at);
            const std::size_t personal = at + 4 + EventCodec::MinLength + 4;
            // Zeroed in place with the length kept, so the positions of the other events stay
            // right.
            std::memset(out.data() + personal, 0, at + 4 + length - personal);
        }
    }
    return out;
}

} // namespace knihy::bench
