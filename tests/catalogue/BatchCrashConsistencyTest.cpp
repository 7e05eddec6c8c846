// SPDX-License-Identifier: GPL-3.0-or-later
// A process importing batches of books is killed at random moments, many
// times, on one data file. It announces each batch before it starts it and
// acknowledges it once AppendRecords reported success. After each kill the
// file is opened again: every batch is listed whole or not at all, every
// acknowledged batch is listed, and a batch once found absent stays absent
// however many books are added after it. Now and then the bytes an
// interrupted batch had not yet made durable are cut off, as a power loss
// can leave them, before the next process adds more.

#include "CatalogueFile.h"
#include "KilledChild.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::test::SendReport;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int Cycles = 40;
#else
constexpr int Cycles = 150;
#endif

enum class Kind : std::uint32_t
{
    Ready,
    Begin,
    Done
};

struct Message
{
    Kind kind = Kind::Ready;
    std::uint32_t batch = 0;
};

// How many books batch `batch` holds: a few hundred, and every fifth one
// more than a megabyte of records, which goes out in several writes.
std::uint32_t SizeOf(std::uint32_t batch)
{
    return batch % 5 == 4 ? 4000 + batch % 7 : 100 + (batch * 37) % 301;
}

// Book `index` of batch `batch`: both, and the batch's size, are in its
// texts, whose lengths vary so that records differ in size.
void Fill(Kniha& book, std::uint32_t batch, std::uint32_t index)
{
    char autor[40];
    std::snprintf(autor, sizeof autor, "Davka %06u", batch);
    book.SetAutor(autor);
    book.SetNazov(std::to_string(index) + "/" + std::to_string(SizeOf(batch)));
    book.SetVydavatel(std::string(index % 29, 'p'));
    book.SetRok(static_cast<std::int32_t>(batch));
    book.SetStrany(static_cast<std::int32_t>(index));
    book.SetCena(static_cast<float>(index % 1000));
    book.SetOblast(static_cast<std::int8_t>(index % 4));
    book.SetPodoblast(static_cast<std::int8_t>(4 + batch % 9));
    book.SetKluce(std::string(batch % 11, 'k'));
    book.SetAnotacia(std::string((index * 7 + batch) % 250, 'a'));
}

// The child: imports batches numbered from `first` on until it is killed.
[[noreturn]] void ImportUntilKilled(const std::string& path, std::uint32_t first, int report)
{
    CatalogueFile file;
    if (file.Open(path) != OpenStatus::Ok)
        ::_exit(1);
    SendReport<Message>(report, {});
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t batch = first;; ++batch) {
        SendReport<Message>(report, {Kind::Begin, batch});
        offsets.clear();
        const auto appended = file.AppendRecords(
            SizeOf(batch),
            [batch](std::size_t i, Kniha& book) {
                Fill(book, batch, static_cast<std::uint32_t>(i));
            },
            offsets);
        if (!appended.Ok())
            ::_exit(10 + static_cast<int>(appended.status));
        SendReport<Message>(report, {Kind::Done, batch});
    }
}

// What a new start lists: each batch's book indexes, in file order.
struct Listing
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> batches;
    std::vector<std::uint32_t> order;              // batches in the order they are met
    std::uint64_t end = CatalogueFile::HeaderSize; // past the last listed record
    std::uint64_t size = 0;
    bool readable = true;
};

Listing Listed(const std::string& path)
{
    Listing listing;
    CatalogueFile file;
    if (file.Open(path) != OpenStatus::Ok) {
        listing.readable = false;
        return listing;
    }
    listing.size = file.Size();
    Kniha book;
    for (const std::uint32_t offset : knihy::test::Offsets(file)) {
        if (file.ReadRecord(book, offset) != offset) {
            listing.readable = false;
            return listing;
        }
        const auto batch = static_cast<std::uint32_t>(book.GetRok());
        if (listing.order.empty() || listing.order.back() != batch)
            listing.order.push_back(batch);
        listing.batches[batch].push_back(static_cast<std::uint32_t>(book.GetStrany()));
        listing.end = offset + std::uint64_t{4} + 20 + book.GetAutor().size() +
                      book.GetNazov().size() + book.GetVydavatel().size() + book.GetKluce().size() +
                      book.GetAnotacia().size();
    }
    return listing;
}

bool Whole(const std::vector<std::uint32_t>& indexes, std::uint32_t batch)
{
    if (indexes.size() != SizeOf(batch))
        return false;
    for (std::uint32_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i] != i)
            return false;
    }
    return true;
}

TEST(BatchCrashConsistency, EveryBatchIsWholeOrAbsentAfterAKillAtAnyMoment)
{
    knihy::test::TemporaryDirectory dir;
    const std::string path = dir.File("Knihy.dtb");
    std::mt19937 random(20261217);
    std::uint32_t nextBatch = 0;
    std::set<std::uint32_t> present; // listed whole: acknowledged, or interrupted and found
    std::set<std::uint32_t> absent;  // interrupted and not listed
    std::uint64_t acknowledged = 0;
    int interrupted = 0;
    int cut = 0;
    std::uint64_t sizeAtStart = CatalogueFile::HeaderSize;

    for (int cycle = 0; cycle < Cycles; ++cycle) {
        const auto run = knihy::test::KillAtRandomMoment<Message>(
            [&](int report) { ImportUntilKilled(path, nextBatch, report); }, 40000, random);
        ASSERT_TRUE(run.forked);
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.first.kind, Kind::Ready);
        ASSERT_TRUE(run.reaped);
        ASSERT_TRUE(run.Killed()) << "the importing process ended by itself with " << run.status
                                  << " in cycle " << cycle
                                  << " (10 and more: an import failed with that status + 10)";
        const std::vector<Message>& reports = run.reports;

        // The batch begun and not acknowledged, if any.
        bool interruptedOne = false;
        std::uint32_t pending = 0;
        for (const Message& message : reports) {
            interruptedOne = message.kind == Kind::Begin;
            if (interruptedOne) {
                pending = message.batch;
                nextBatch = message.batch + 1;
                continue;
            }
            ++acknowledged;
            present.insert(message.batch);
        }

        Listing listing = Listed(path);
        ASSERT_TRUE(listing.readable)
            << "the file cannot be opened or lists a record that holds no book, cycle " << cycle;
        if (interruptedOne) {
            ++interrupted;
            const auto found = listing.batches.find(pending);
            if (found != listing.batches.end() && Whole(found->second, pending)) {
                present.insert(pending);
            } else if (found == listing.batches.end()) {
                absent.insert(pending);
                // A power loss keeps what was synced and may lose any of the
                // rest: here the end of the file, cut at a random byte.
                const std::uint64_t durable = std::max(sizeAtStart, listing.end);
                if (cycle % 3 == 0 && listing.size > durable) {
                    const auto at = std::uniform_int_distribution<std::uint64_t>(
                        durable, listing.size - 1)(random);
                    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(at)), 0);
                    ++cut;
                    listing = Listed(path);
                    ASSERT_TRUE(listing.readable) << "cycle " << cycle;
                }
            }
        }

        for (const auto& [batch, indexes] : listing.batches) {
            ASSERT_TRUE(Whole(indexes, batch))
                << "batch " << batch << " listed with " << indexes.size() << " of its "
                << SizeOf(batch) << " books, cycle " << cycle;
            ASSERT_EQ(absent.count(batch), 0U)
                << "batch " << batch << ", once absent, is listed in cycle " << cycle;
        }
        for (const std::uint32_t batch : present) {
            ASSERT_EQ(listing.batches.count(batch), 1U)
                << "acknowledged batch " << batch << " lost in cycle " << cycle;
        }
        ASSERT_EQ(listing.order.size(), listing.batches.size())
            << "a batch's books are not side by side, cycle " << cycle;
        sizeAtStart = listing.size;
        if (listing.size == 0)
            sizeAtStart = CatalogueFile::HeaderSize;
    }
    std::printf("%d kills, %u batches begun, %llu acknowledged, %d interrupted: %zu whole, "
                "%zu absent (%d of them cut short afterwards)\n",
                Cycles, nextBatch, static_cast<unsigned long long>(acknowledged), interrupted,
                present.size() - static_cast<std::size_t>(acknowledged), absent.size(), cut);
    testing::Test::RecordProperty("kills", Cycles);
    testing::Test::RecordProperty("batches", static_cast<int>(nextBatch));
    testing::Test::RecordProperty("whole", static_cast<int>(present.size()));
    testing::Test::RecordProperty("absent", static_cast<int>(absent.size()));
    EXPECT_GT(acknowledged, 0U) << "no batch was acknowledged before its kill";
    EXPECT_GT(absent.size(), 0U) << "no kill fell inside a batch";
}

} // namespace
