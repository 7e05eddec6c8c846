// SPDX-License-Identifier: GPL-3.0-or-later
// A process that adds, deletes, corrects and restores books is killed at
// random moments, hundreds of times, on one data file. It announces each
// change before it starts it and acknowledges it once it is done. After each
// kill the file is opened again and must list exactly the books the
// acknowledged changes leave, each in its one live version; only the change
// the kill interrupted may be found done or not done, and a correction cut
// short between its two writes may have left both versions, never neither.

#include "BookShelf.h"
#include "CatalogueFile.h"
#include "IndexFixture.h"
#include "KilledChild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::catalogue::RemovedRecord;
using knihy::test::SendReport;

namespace {

constexpr int Cycles = 200;

enum class Kind : std::uint32_t
{
    Ready,
    Begin,
    Done
};

enum class Op : std::uint32_t
{
    Add,
    Delete,
    Correct,
    Restore
};

// What the changing process reports: a change it begins, or ends.
struct Message
{
    Kind kind = Kind::Ready;
    Op op = Op::Add;
    std::uint32_t number = 0; // the book
    std::uint32_t from = 0;   // the version it had
    std::uint32_t to = 0;     // the version it gets
};

// Book `number` in version `version`: both are in its texts, and the
// lengths vary, so records differ in size.
void Fill(Kniha& book, std::uint32_t number, std::uint32_t version)
{
    char autor[32];
    std::snprintf(autor, sizeof autor, "Kniha %06u", number);
    book.SetAutor(autor);
    book.SetNazov("v" + std::to_string(version));
    book.SetVydavatel(std::string(version % 29, 'p'));
    book.SetRok(static_cast<std::int32_t>(version % 3000));
    book.SetStrany(static_cast<std::int32_t>(number));
    book.SetCena(static_cast<float>(version % 1000));
    book.SetOblast(static_cast<std::int8_t>(number % 4));
    book.SetPodoblast(static_cast<std::int8_t>(4 + version % 9));
    book.SetKluce(std::string(number % 11, 'k'));
    book.SetAnotacia(std::string(version % 200, 'a'));
}

std::uint32_t NumberOf(const Kniha& book)
{
    return static_cast<std::uint32_t>(std::stoul(book.GetAutor().substr(6)));
}

std::uint32_t VersionOf(const Kniha& book)
{
    return static_cast<std::uint32_t>(std::stoul(book.GetNazov().substr(1)));
}

// The live versions of every book.
using Books = std::map<std::uint32_t, std::multiset<std::uint32_t>>;

// The child: changes books at random until it is killed. New books get
// numbers from `firstNumber` on, new versions from `firstVersion` on.
[[noreturn]] void ChangeUntilKilled(const std::string& path, std::uint32_t firstNumber,
                                    std::uint32_t firstVersion, unsigned seed, int report)
{
    knihy::index::BookShelf catalogue(knihy::test::Slovak());
    if (catalogue.Load(path) != OpenStatus::Ok)
        ::_exit(1);
    // How many live versions each book has, for restoring only books that
    // have none, as a user would.
    std::map<std::uint32_t, int> live;
    Kniha chosen;
    Kniha corrected;
    for (std::int32_t k = 0; k < catalogue.Count(); ++k) {
        catalogue.ReadAt(chosen, k);
        ++live[NumberOf(chosen)];
    }
    SendReport<Message>(report, {});
    std::mt19937 random(seed);
    std::uint32_t number = firstNumber;
    std::uint32_t version = firstVersion;
    for (;;) {
        const auto dice = std::uniform_int_distribution<int>(0, 99)(random);
        const std::int32_t count = catalogue.Count();
        const std::int32_t position =
            count == 0 ? -1 : std::uniform_int_distribution<std::int32_t>(0, count - 1)(random);
        if (dice < 30 || count == 0) {
            SendReport<Message>(report, {Kind::Begin, Op::Add, number, 0, version});
            Fill(corrected, number, version);
            const auto added = catalogue.Add(corrected);
            if (!added.Ok())
                ::_exit(10 + static_cast<int>(added.status));
            SendReport<Message>(report, {Kind::Done, Op::Add, number, 0, version});
            ++live[number];
            ++number;
            ++version;
        } else if (dice < 55) {
            catalogue.ReadAt(chosen, position);
            const Message message{Kind::Begin, Op::Delete, NumberOf(chosen), VersionOf(chosen), 0};
            SendReport(report, message);
            const auto deleted = catalogue.DeleteAt(position, chosen);
            if (!deleted.Ok())
                ::_exit(30 + static_cast<int>(deleted.write.status));
            SendReport<Message>(report, {Kind::Done, message.op, message.number, message.from, 0});
            --live[message.number];
        } else if (dice < 80) {
            catalogue.ReadAt(chosen, position);
            const Message message{Kind::Begin, Op::Correct, NumberOf(chosen), VersionOf(chosen),
                                  version};
            SendReport(report, message);
            Fill(corrected, message.number, version);
            const auto result = catalogue.CorrectAt(position, chosen, corrected);
            if (!result.Ok())
                ::_exit(50 + static_cast<int>(result.status));
            SendReport<Message>(report,
                                {Kind::Done, message.op, message.number, message.from, version});
            ++version;
        } else {
            std::vector<RemovedRecord> candidates;
            for (const RemovedRecord& record : catalogue.ListRemoved()) {
                catalogue.ReadRemoved(chosen, record);
                if (live[NumberOf(chosen)] == 0)
                    candidates.push_back(record);
            }
            if (candidates.empty())
                continue;
            const RemovedRecord record = candidates[std::uniform_int_distribution<std::size_t>(
                0, candidates.size() - 1)(random)];
            catalogue.ReadRemoved(chosen, record);
            const Message message{Kind::Begin, Op::Restore, NumberOf(chosen), VersionOf(chosen), 0};
            SendReport(report, message);
            const auto restored = catalogue.Restore(record, chosen);
            if (!restored.Ok())
                ::_exit(70 + static_cast<int>(restored.write.status));
            SendReport<Message>(report, {Kind::Done, message.op, message.number, message.from, 0});
            ++live[message.number];
        }
    }
}

// The live versions of `versions` once `change` is done.
std::multiset<std::uint32_t> After(std::multiset<std::uint32_t> versions, const Message& change)
{
    if (change.op == Op::Delete || change.op == Op::Correct) {
        const auto at = versions.find(change.from);
        if (at != versions.end())
            versions.erase(at);
    }
    if (change.op == Op::Add || change.op == Op::Correct)
        versions.insert(change.to);
    if (change.op == Op::Restore)
        versions.insert(change.from);
    return versions;
}

// Every book the file lists, as a new start finds it.
Books Listed(const std::string& path)
{
    Books books;
    CatalogueFile file;
    if (file.Open(path) != OpenStatus::Ok)
        return {{0xFFFFFFFFU, {}}};
    Kniha book;
    for (const std::uint32_t offset : knihy::test::Offsets(file)) {
        if (file.ReadRecord(book, offset) != offset)
            return {{0xFFFFFFFEU, {}}};
        books[NumberOf(book)].insert(VersionOf(book));
    }
    std::erase_if(books, [](const auto& entry) { return entry.second.empty(); });
    return books;
}

TEST(ChangeCrashConsistency, EveryAcknowledgedChangeSurvivesAKillAtAnyMoment)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::mt19937 random(20261217);
    Books expected;
    std::uint32_t nextNumber = 0;
    std::map<Op, std::uint64_t> acknowledged;
    std::uint64_t interrupted = 0;
    std::uint64_t bothKept = 0;
    std::uint64_t lost = 0;

    for (int cycle = 0; cycle < Cycles; ++cycle) {
        const std::uint32_t firstVersion = static_cast<std::uint32_t>(cycle) * 1000000U;
        // The child draws its own seed from `random`, in the child only.
        const auto run = knihy::test::KillAtRandomMoment<Message>(
            [&](int report) {
                ChangeUntilKilled(path, nextNumber, firstVersion, random(), report);
            },
            50000, random);
        ASSERT_TRUE(run.forked);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.first.kind, Kind::Ready);
        ASSERT_TRUE(run.reaped);
        ASSERT_TRUE(run.Killed()) << "the changing process ended by itself with " << run.status
                                  << " in cycle " << cycle
                                  << " (a change failed with that status + 10, 30, 50 or 70)";
        const std::vector<Message>& reports = run.reports;

        std::optional<Message> pending;
        for (const Message& message : reports) {
            if (message.kind == Kind::Begin) {
                pending = message;
                continue;
            }
            ++acknowledged[message.op];
            expected[message.number] = After(expected[message.number], message);
            if (message.op == Op::Add)
                nextNumber = message.number + 1;
            pending.reset();
        }
        if (pending && pending->op == Op::Add)
            nextNumber = pending->number + 1;
        std::erase_if(expected, [](const auto& entry) { return entry.second.empty(); });

        const Books listed = Listed(path);
        ASSERT_EQ(listed.count(0xFFFFFFFFU) + listed.count(0xFFFFFFFEU), 0U)
            << "the file cannot be opened or lists a record that holds no book, cycle " << cycle;
        // Every book but the interrupted one is exactly as acknowledged.
        for (const auto& [number, versions] : expected) {
            if (pending && pending->number == number)
                continue;
            const auto found = listed.find(number);
            for (const std::uint32_t version : versions) {
                if (found == listed.end() || found->second.count(version) == 0)
                    ++lost;
            }
            EXPECT_TRUE(found != listed.end() && found->second == versions)
                << "book " << number << " after cycle " << cycle;
        }
        for (const auto& [number, versions] : listed) {
            EXPECT_TRUE(expected.count(number) == 1 || (pending && pending->number == number))
                << "book " << number << " listed without being added, cycle " << cycle;
        }
        ASSERT_EQ(lost, 0U) << "acknowledged books lost in cycle " << cycle;
        // The interrupted one is as before the change or after it, or, for a
        // correction, with both versions.
        if (pending) {
            ++interrupted;
            const std::multiset<std::uint32_t> before = expected[pending->number];
            const std::multiset<std::uint32_t> after = After(before, *pending);
            std::multiset<std::uint32_t> both = before;
            both.insert(pending->to);
            const auto found = listed.find(pending->number);
            const std::multiset<std::uint32_t> now =
                found == listed.end() ? std::multiset<std::uint32_t>{} : found->second;
            const bool cutShort = pending->op == Op::Correct && now == both;
            ASSERT_TRUE(now == before || now == after || cutShort)
                << "the interrupted change left book " << pending->number << " in neither state, "
                << "cycle " << cycle;
            bothKept += cutShort ? 1 : 0;
            expected[pending->number] = now;
            std::erase_if(expected, [](const auto& entry) { return entry.second.empty(); });
        }
    }
    std::uint64_t total = 0;
    for (const auto& entry : acknowledged)
        total += entry.second;
    std::printf("%d kills, %llu changes acknowledged (%llu added, %llu deleted, %llu corrected, "
                "%llu restored), %llu interrupted, %llu corrections cut short with both versions "
                "kept, %zu books listed, %llu lost\n",
                Cycles, static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(acknowledged[Op::Add]),
                static_cast<unsigned long long>(acknowledged[Op::Delete]),
                static_cast<unsigned long long>(acknowledged[Op::Correct]),
                static_cast<unsigned long long>(acknowledged[Op::Restore]),
                static_cast<unsigned long long>(interrupted),
                static_cast<unsigned long long>(bothKept), expected.size(),
                static_cast<unsigned long long>(lost));
    testing::Test::RecordProperty("kills", Cycles);
    testing::Test::RecordProperty("acknowledged", static_cast<int>(total));
    testing::Test::RecordProperty("lost", static_cast<int>(lost));
    for (const Op op : {Op::Add, Op::Delete, Op::Correct, Op::Restore})
        EXPECT_GT(acknowledged[op], 0U) << "a kind of change was never acknowledged";
}

} // namespace
